/*
 * Feeds small XML scenes to SceneDescription and checks what comes out in three places: the
 * scene's own fields and its image, texture and sprite tables, the lights in GraphicsManager, and
 * the camera in NDSCameraManager. The fixture parses a string and loads the tree into one scene,
 * and a second load adds to that scene rather than starting over. Because lights and camera live
 * in shared managers, these are destroyed around each test. Rejected, held or cut input is checked
 * through the log as well, by text and by exact error count.
 */
#include "tests/framework/GuiTestSupport.h"

#include "core/XmlParser.h"
#include "framework/NDSCamera.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSImage.h"
#include "framework/OrientationController.h"
#include "framework/ProjectionControllers.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"
#include "graphics/Light.h"
#include "states/base/SceneDescription.h"
#include "states/base/SceneXml.h"

#include <cmath>
#include <sstream>

namespace
{
constexpr float kPi = SceneDescription::kPi;

// Gives each test a project folder with two pictures, a parser and an empty scene.
class SceneDescriptionTest : public GuiRecordingTest
{
protected:
    // FileSystem is replaced so that <PP> points at the test's own folder, where the scene's
    // relative picture paths are found. Destroying the graphics manager makes light counts start
    // from zero.
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        // The sizes matter to the tests: a sprite without a rectangle takes its frame sides from
        // the 48 x 32 icon, and the icon's width tells it from the 128 wide sheet.
        m_pictures->WriteSolid("proj/Pics/Sheet.tga", 128, 64);
        m_pictures->WriteSolid("proj/Pics/Icon.tga", 48, 32);
        GraphicsManager::DestroyInstance();
        NDSCameraManager::DestroyInstance();
    }

    // The scene goes first because its destruction gives its pictures back to the texture manager,
    // which has to happen while the base fixture is still up.
    void TearDown() override
    {
        m_scene.reset();
        NDSCameraManager::DestroyInstance();
        GraphicsManager::DestroyInstance();
        GuiRecordingTest::TearDown();
        FileSystem::DestroyInstance();
    }

    // Uses EXPECT rather than ASSERT because a fatal check cannot return from a function with a
    // result; a caller may therefore receive null after the failure is recorded.
    std::unique_ptr<XmlNode> Parse(const std::string& xml)
    {
        std::unique_ptr<XmlNode> root = m_parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        EXPECT_NE(root, nullptr);
        return root;
    }

    // Loads into the fixture's scene without clearing it, so names and managers filled by an
    // earlier call are still there. Tests on duplicate names and on a second lights block depend
    // on this.
    void Load(const std::string& xml)
    {
        std::unique_ptr<XmlNode> root = Parse(xml);
        if (root != nullptr)
            m_scene->Load(*root);
    }

    // The picture part shared by most scenes: an image called icon and a texture called sheet. The
    // two kinds have separate tables, so asking for an image called sheet finds nothing.
    static std::string Pictures()
    {
        return "<Images><I name=\"icon\" path=\"Pics\\Icon.tga\"/></Images>"
               "<Textures><T name=\"sheet\" path=\"Pics\\Sheet.tga\" rectWidth=\"9\" rectHeight=\"9\"/></Textures>";
    }

    XmlParser m_parser;
    std::unique_ptr<SceneDescription> m_scene = std::make_unique<SceneDescription>();
};

// Compares component by component, so the sign counts: a quaternion and its negative describe the
// same rotation but do not match here.
void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
}

TEST_F(SceneDescriptionTest, ReadsEveryElementKind)
{
    // One scene with every kind of element, some attributes left out on purpose: the third light
    // is empty, the frames lack an x or a y, and each material colour names only some channels.
    Load("<Scene>"
         " <Camera><Projection type=\"Perspective\" fov=\"35\" nearClip=\"2\" farClip=\"300\"/>"
         "  <Orientation type=\"Orientation\" angleX=\"-30\" x=\"1\" y=\"20\" z=\"-5\"/></Camera>"
         " <Lights><L xaxis=\"1\" yaxis=\"0\" zaxis=\"0\" red=\"255\" green=\"0\" blue=\"51\" angle=\"90\"/>"
         "  <L xaxis=\"0\" yaxis=\"1\" zaxis=\"0\" red=\"10\" green=\"20\" blue=\"30\" angle=\"-45\"/>"
         "  <L/></Lights>"
         " <Material><Emmisive red=\"255\"/><Ambient green=\"51\"/><Diffuse blue=\"102\"/>"
         "  <Specular red=\"153\" blue=\"204\"/></Material>"
         " <WorldMatrix><Matrix x=\"1.5\" y=\"-2\" z=\"3\" angleX=\"90\" angleY=\"30\" angleZ=\"10\"/></WorldMatrix>" +
         Pictures() +
         " <Sprites>"
         "  <TextureSprite name=\"frames\" texture=\"sheet\" frameWidth=\"16\" frameHeight=\"8\" anchorX=\"3\""
         "   anchorY=\"4\"><F x=\"32\" y=\"8\"/><F x=\"48\"/><F y=\"16\"/></TextureSprite>"
         "  <TextureSprite name=\"strip\" texture=\"sheet\" rectX=\"0\" rectY=\"32\" rectWidth=\"64\" rectHeight=\"16\""
         "   frameWidth=\"32\" numFrames=\"4\"/>"
         "  <ImageSprite name=\"whole\" image=\"icon\" useTransparentColor=\"false\"/>"
         " </Sprites>"
         "</Scene>");

    NDSCamera* camera = NDSCameraManager::Instance()->GetCamera();
    ASSERT_NE(camera, nullptr);
    auto* perspective = dynamic_cast<PerspectiveController*>(camera->GetProjectionController());
    ASSERT_NE(perspective, nullptr);
    // The controller keeps the sine of the angle as written, 35 degrees converted to radians and
    // not halved.
    EXPECT_NEAR(perspective->GetSine(), std::sin(35.0f * kPi / 180.0f), 1e-4f);
    // The scene gives no aspect, so this is the default.
    EXPECT_FLOAT_EQ(perspective->GetAspect(), 1.333f);
    EXPECT_FLOAT_EQ(perspective->GetNear(), 2.0f);
    EXPECT_FLOAT_EQ(perspective->GetFar(), 300.0f);
    auto* orientation = dynamic_cast<OrientationController*>(camera->GetOrientationController());
    ASSERT_NE(orientation, nullptr);
    EXPECT_FLOAT_EQ(orientation->GetAngleX(), -30.0f);
    EXPECT_FLOAT_EQ(orientation->GetPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(orientation->GetPosition().z, -5.0f);

    // Three lights set the three lowest bits, 1 + 2 + 4. The empty entry counts as a light too.
    EXPECT_EQ(m_scene->lightMask, 7);
    GraphicsManager* graphics = GraphicsManager::Instance();
    ASSERT_EQ(graphics->GetLightCount(), 3);
    // A rotation of angle a about an axis has the quaternion (cos(a/2), axis * sin(a/2)), so h is
    // half of 90 degrees in radians. The second light turns by -45 degrees, and its half angle is
    // -h / 2.
    const float h = 90.0f * kPi / 180.0f / 2.0f;
    ExpectQuaternionNear(graphics->GetLight(0)->GetRotation(), Quaternion(std::cos(h), std::sin(h), 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(graphics->GetLight(0)->GetColor().b, 51.0f / 255.0f);
    ExpectQuaternionNear(graphics->GetLight(1)->GetRotation(),
                         Quaternion(std::cos(-h / 2.0f), 0.0f, std::sin(-h / 2.0f), 0.0f));

    EXPECT_FLOAT_EQ(m_scene->emissive.r, 1.0f);
    // Channels are divided by 255: 51 gives 0.2, 102 gives 0.4, 153 gives 0.6 and 204 gives 0.8.
    EXPECT_FLOAT_EQ(m_scene->ambient.g, 0.2f);
    EXPECT_FLOAT_EQ(m_scene->diffuse.b, 0.4f);
    EXPECT_FLOAT_EQ(m_scene->specular.r, 0.6f);
    EXPECT_FLOAT_EQ(m_scene->specular.g, 0.0f); // a missing channel is dark
    EXPECT_FLOAT_EQ(m_scene->specular.b, 0.8f);

    EXPECT_FLOAT_EQ(m_scene->worldPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(m_scene->worldPosition.y, -2.0f);
    // The file holds degrees and the helper takes radians, so all three angles are converted
    // before the comparison.
    ExpectQuaternionNear(m_scene->worldRotation,
                         QuaternionFromEuler(90.0f * kPi / 180.0f, 30.0f * kPi / 180.0f, 10.0f * kPi / 180.0f));

    EXPECT_TRUE(m_log.Contains("\nLoaded image 'icon'('Pics\\Icon.tga')."));
    EXPECT_TRUE(m_log.Contains("\nLoaded texture 'sheet'('Pics\\Sheet.tga')."));
    ASSERT_NE(m_scene->FindImage("icon"), nullptr);
    EXPECT_EQ(m_scene->FindImage("icon")->width, 48);
    ASSERT_NE(m_scene->FindTexture("sheet"), nullptr);

    ASSERT_EQ(m_scene->GetSpriteCount(), 3);
    const Sprite* frames = m_scene->FindSprite("frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(m_log.Contains("\nCreated sprite 'frames'."));
    ASSERT_EQ(frames->GetFrameCount(), 3);
    EXPECT_EQ(frames->frameWidth, 16);
    EXPECT_EQ(frames->frameHeight, 8);
    // A coordinate missing from a frame entry reads as 0: the second entry has only x, the third
    // only y. The anchor belongs to the sprite and is repeated in every frame record.
    const int listed[3][2] = {{32, 8}, {48, 0}, {0, 16}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(frames->GetFrameRecord(i)->sourceX, listed[i][0]) << i;
        EXPECT_EQ(frames->GetFrameRecord(i)->sourceY, listed[i][1]) << i;
        EXPECT_EQ(frames->GetFrameRecord(i)->anchorX, 3) << i;
        EXPECT_EQ(frames->GetFrameRecord(i)->anchorY, 4) << i;
    }

    const Sprite* strip = m_scene->FindSprite("strip");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetFrameCount(), 4);
    EXPECT_EQ(strip->frameHeight, 16); // the rectangle's height by default
    // Frames of 32 x 16 are laid out from (0, 32) in a rectangle 64 wide, so two fit in a row and
    // the third starts the next one at y 48. The rectangle's height of 16 does not stop the rows,
    // since numFrames decides how many there are.
    const int laidOut[4][2] = {{0, 32}, {32, 32}, {0, 48}, {32, 48}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(strip->GetFrameRecord(i)->sourceX, laidOut[i][0]) << i;
        EXPECT_EQ(strip->GetFrameRecord(i)->sourceY, laidOut[i][1]) << i;
    }

    // No rectangle: the whole image as one frame.
    const auto* whole = dynamic_cast<const ImageSprite*>(m_scene->FindSprite("whole"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetImage(), m_scene->FindImage("icon"));
    EXPECT_EQ(whole->GetFrameCount(), 1);
    EXPECT_EQ(whole->frameWidth, 48);
    EXPECT_EQ(whole->frameHeight, 32);
    EXPECT_TRUE(m_scene->mouseIcon); // no "MouseIcon"
    EXPECT_EQ(m_log.Errors(), 0);
}

// An image sprite without a rectangle spans the whole image (48 x 32); a
// frame side the entry leaves out is the image's, a side it gives is kept.
TEST_F(SceneDescriptionTest, AWholeImageSpriteTakesTheFrameSidesItLeavesOutFromTheImage)
{
    // The second frame's place shows which frame sides and which row width the layout really used.
    struct Case
    {
        const char* attributes;
        int frameWidth, frameHeight;
        int secondX, secondY;
    };
    // Two frames each. At 48 wide a single frame fills the row, so the second drops by one frame
    // height, to y 32 or y 8. At 16 or 12 wide it fits beside the first. A side given as 0 counts
    // as left out.
    const Case cases[] = {
        {"", 48, 32, 0, 32},
        {"frameWidth=\"0\" frameHeight=\"0\"", 48, 32, 0, 32},
        {"frameWidth=\"16\"", 16, 32, 16, 0},
        {"frameHeight=\"8\"", 48, 8, 0, 8},
        {"frameWidth=\"12\" frameHeight=\"16\"", 12, 16, 12, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A new scene for each case, because the sprite name is the same throughout and a second
        // one would be skipped as already loaded.
        m_scene = std::make_unique<SceneDescription>();
        Load("<S>" + Pictures() + "<Sprites><ImageSprite name=\"row\" image=\"icon\" numFrames=\"2\" " +
             c.attributes + "/></Sprites></S>");
        const Sprite* row = m_scene->FindSprite("row");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->frameWidth, c.frameWidth);
        EXPECT_EQ(row->frameHeight, c.frameHeight);
        EXPECT_EQ(row->GetFrameRecord(1)->sourceX, c.secondX);
        EXPECT_EQ(row->GetFrameRecord(1)->sourceY, c.secondY);
    }
    EXPECT_EQ(m_log.Errors(), 0);
}

TEST_F(SceneDescriptionTest, OrthoCamerasAndControllersWithoutAType)
{
    struct Case
    {
        const char* attributes;
        float top, bottom, left, right, nearPlane, farPlane;
    };
    // A width or height overrides the edges: height 40 gives 20 and -20 although top says 5, and
    // width 60 gives -30 and 30 although left says -1. Unlike the perspective projection above,
    // the planes are named near and far here, not nearClip and farClip.
    const Case cases[] = {
        {"", 16, -16, -16, 16, 1, 256},
        {"top=\"5\" bottom=\"-7\" left=\"-2\" right=\"3\" near=\"4\" far=\"90\"", 5, -7, -2, 3, 4, 90},
        {"top=\"5\" height=\"40\" width=\"60\" left=\"-1\"", 20, -20, -30, 30, 1, 256},
    };
    for (const Case& c : cases)
    {
        // All cases load into the same scene, so each one must replace the camera settings of the
        // case before.
        Load(std::string("<S><Camera><Projection type=\"Ortho\" ") + c.attributes + "/><Orientation/></Camera></S>");
        NDSCamera* camera = NDSCameraManager::Instance()->GetCamera();
        ASSERT_NE(camera, nullptr);
        auto* ortho = dynamic_cast<OrthoController*>(camera->GetProjectionController());
        ASSERT_NE(ortho, nullptr) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetTop(), c.top) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetBottom(), c.bottom) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetLeft(), c.left) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetRight(), c.right) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetNear(), c.nearPlane) << c.attributes;
        EXPECT_FLOAT_EQ(ortho->GetFar(), c.farPlane) << c.attributes;
        // An orientation without a type and a missing projection get no controller.
        EXPECT_EQ(camera->GetOrientationController(), nullptr);
    }
    // An unknown orientation type and an absent projection both leave null, even though the loop's
    // last camera had an ortho controller.
    Load("<S><Camera><Orientation type=\"Spin\"/></Camera></S>");
    EXPECT_EQ(NDSCameraManager::Instance()->GetCamera()->GetProjectionController(), nullptr);
    EXPECT_EQ(NDSCameraManager::Instance()->GetCamera()->GetOrientationController(), nullptr);
}

TEST_F(SceneDescriptionTest, MouseIconAndASecondLightsBlock)
{
    struct Case
    {
        const char* element;
        bool shown;
    };
    // The element alone hides the icon. With the attribute, only the value 1 among these cases
    // hides it; the word yes leaves it shown, as 0 does.
    const Case cases[] = {{"<MouseIcon/>", false}, {"<MouseIcon disabled=\"0\"/>", true},
                          {"<MouseIcon disabled=\"1\"/>", false}, {"<MouseIcon disabled=\"yes\"/>", true}};
    for (const Case& c : cases)
    {
        // A fresh scene starts with the icon shown, so no case inherits the result of the one
        // before.
        SceneDescription scene;
        std::unique_ptr<XmlNode> root = Parse(std::string("<S>") + c.element + "</S>");
        scene.Load(*root);
        EXPECT_EQ(scene.mouseIcon, c.shown) << c.element;
    }

    Load("<S><Lights><A/><B/><C/></Lights></S>");
    EXPECT_EQ(m_scene->lightMask, 7);
    Load("<S><Lights><A/><B/></Lights></S>");
    // The mask describes the latest block, two lights and so 1 + 2, while the graphics manager
    // keeps the lights of both blocks, 3 + 2.
    EXPECT_EQ(m_scene->lightMask, 3);
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 5);
}

// The light mask has a bit per light, so a block is read up to the mask's
// width: a full block is read without a word, a longer one is cut (logged).
TEST_F(SceneDescriptionTest, ALightsBlockIsReadUpToSixteenLights)
{
    // How many lights the file lists, how many should be read, and how many errors that should
    // log.
    struct Case
    {
        int listed;
        int read;
        int errors;
    };
    // One below the limit, exactly at it and one above, so that an off-by-one in the bound shows
    // on either side.
    const Case cases[] = {{SceneDescription::kMaxLights - 1, SceneDescription::kMaxLights - 1, 0},
                          {SceneDescription::kMaxLights, SceneDescription::kMaxLights, 0},
                          {SceneDescription::kMaxLights + 1, SceneDescription::kMaxLights, 1}};
    for (const Case& c : cases)
    {
        // Lights pile up in the shared manager, so it is emptied for each case; otherwise the
        // count would include the lights of earlier cases. The local log capture serves the same
        // end for the error count.
        GraphicsManager::DestroyInstance();
        LogCapture log;
        SceneDescription scene;
        std::string xml = "<S><Lights>";
        for (int i = 0; i < c.listed; ++i)
            xml += "<L red=\"255\"/>";
        std::unique_ptr<XmlNode> root = Parse(xml + "</Lights></S>");
        scene.Load(*root);
        // With n lights read, the lowest n bits are set: 15 lights give 32767, and both 16 and 17
        // listed give 65535.
        EXPECT_EQ(scene.lightMask, (1 << c.read) - 1) << c.listed;
        EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), c.read) << c.listed;
        EXPECT_EQ(log.Errors(), c.errors) << c.listed;
        // Holds in both directions: the message must appear for the longest list and must be
        // absent for the two that fit.
        EXPECT_EQ(log.Contains("\"Lights\" lists 17 entries, only the first 16 are read"), c.errors != 0) << c.listed;
    }
}

TEST_F(SceneDescriptionTest, TheBreedPicksItsPart)
{
    std::unique_ptr<XmlNode> root = Parse("<S><DogOnly/><CatOnly/></S>");
    std::unique_ptr<XmlNode> dogsOnly = Parse("<S><DogOnly/></S>");
    struct Case
    {
        int breed;
        const char* part;
    };
    // Breeds 0 to 3 take the dog part and 4 to 7 the cat part. The cases sit at the edges of both
    // ranges and one step outside them, where there is no part at all.
    const Case cases[] = {{0, "DogOnly"}, {3, "DogOnly"}, {4, "CatOnly"}, {7, "CatOnly"}, {8, nullptr}, {-1, nullptr}};
    for (const Case& c : cases)
    {
        const XmlNode* part = SceneDescription::FindBreedPart(*root, c.breed);
        if (c.part == nullptr)
        {
            EXPECT_EQ(part, nullptr) << c.breed;
            // A missing part has been checked by now, and going on would dereference the null
            // pointer.
            continue;
        }
        ASSERT_NE(part, nullptr) << c.breed;
        EXPECT_EQ(part->GetTag(), c.part) << c.breed;
    }
    // A cat breed gets nothing from a scene that has only a dog part; it does not fall back to the
    // part that exists.
    EXPECT_EQ(SceneDescription::FindBreedPart(*dogsOnly, 5), nullptr);
}

TEST_F(SceneDescriptionTest, DuplicateNamesKeepTheFirstEntry)
{
    Load("<S>" + Pictures() + "<Sprites><TextureSprite name=\"a\" texture=\"sheet\" numFrames=\"2\"/></Sprites></S>");
    const Sprite* first = m_scene->FindSprite("a");
    Texture* texture = m_scene->FindTexture("sheet");
    // The same three names again but with the pictures swapped and the other sprite kind, so a
    // replaced entry would differ in pointer or in width.
    Load("<S><Images><I name=\"icon\" path=\"Pics\\Sheet.tga\"/></Images>"
         "<Textures><T name=\"sheet\" path=\"Pics\\Icon.tga\"/></Textures>"
         "<Sprites><ImageSprite name=\"a\" image=\"icon\"/></Sprites></S>");
    EXPECT_TRUE(m_log.Contains("\nImage 'icon' already loaded! Skipped loading."));
    EXPECT_TRUE(m_log.Contains("\nTexture 'sheet' already loaded! Skipped loading."));
    EXPECT_TRUE(m_log.Contains("\nSprite 'a' already loaded! Skipped loading."));
    EXPECT_EQ(m_scene->FindSprite("a"), first);
    EXPECT_EQ(m_scene->FindTexture("sheet"), texture);
    // 48 is the width of the icon; the second list would have made it the sheet's 128.
    EXPECT_EQ(m_scene->FindImage("icon")->width, 48);
}

TEST_F(SceneDescriptionTest, BadEntriesAreSkippedWithALoggedError)
{
    // Each case gives the broken sprite entry and whether it should count as a warning instead of
    // an error.
    struct Case
    {
        const char* what;
        std::string sprites;
        bool warningOnly;
    };
    std::ostringstream manyFrames;
    manyFrames << "<TextureSprite name=\"bad\" texture=\"sheet\">";
    // The bound is inclusive, so the list holds one frame more than the limit.
    for (int i = 0; i <= SceneDescription::kMaxFrames; ++i)
        manyFrames << "<F/>";
    manyFrames << "</TextureSprite>";
    // The image case names a picture that exists only as a texture. The huge frame count does not
    // fit in 32 bits, so it must be rejected and not wrap into a plausible number. An unknown kind
    // of sprite is the one case that only warns.
    const Case cases[] = {
        {"texture not loaded", "<TextureSprite name=\"bad\" texture=\"nothing\"/>", false},
        {"image not loaded", "<ImageSprite name=\"bad\" image=\"sheet\"/>", false},
        {"unknown kind", "<BlinkSprite name=\"bad\" texture=\"sheet\"/>", true},
        {"no frames", "<TextureSprite name=\"bad\" texture=\"sheet\" numFrames=\"0\"/>", false},
        {"negative frames", "<TextureSprite name=\"bad\" texture=\"sheet\" numFrames=\"-4\"/>", false},
        {"frame count far too big", "<ImageSprite name=\"bad\" image=\"icon\" numFrames=\"99999999999\"/>", false},
        {"frame list too long", manyFrames.str(), false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        SceneDescription scene;
        // The good sprite stands after the bad one, so finding it shows that reading went on past
        // the rejected entry.
        std::unique_ptr<XmlNode> root = Parse("<S>" + Pictures() + "<Sprites>" + c.sprites +
                                              "<TextureSprite name=\"good\" texture=\"sheet\"/></Sprites></S>");
        scene.Load(*root);
        EXPECT_EQ(scene.FindSprite("bad"), nullptr) << c.what;
        EXPECT_NE(scene.FindSprite("good"), nullptr) << c.what;
        EXPECT_EQ(log.Errors(), c.warningOnly ? 0 : 1) << c.what;
        EXPECT_EQ(log.Warnings(), c.warningOnly ? 1 : 0) << c.what;
    }
}

// A frame list of one entry still places the frame, whatever the sprite's
// rectangle and frame count say; the longest frame count allowed is read.
TEST_F(SceneDescriptionTest, OneListedFrameAndTheMostFramesAllowedAreRead)
{
    Load("<S>" + Pictures() +
         "<Sprites>"
         "<TextureSprite name=\"one\" texture=\"sheet\" rectX=\"8\" rectY=\"32\" rectWidth=\"64\" rectHeight=\"16\""
         " frameWidth=\"16\" numFrames=\"4\"><F x=\"40\" y=\"24\"/></TextureSprite>"
         "<ImageSprite name=\"longest\" image=\"icon\" rectWidth=\"48\" rectHeight=\"32\" frameWidth=\"1\""
         " frameHeight=\"1\" numFrames=\"" +
         std::to_string(SceneDescription::kMaxFrames) +
         "\"/>"
         "</Sprites></S>");
    const Sprite* one = m_scene->FindSprite("one");
    ASSERT_NE(one, nullptr);
    // The single listed frame wins over numFrames 4, and its own place (40, 24) wins over the
    // rectangle's corner (8, 32). The frame width is still taken from the sprite.
    ASSERT_EQ(one->GetFrameCount(), 1);
    EXPECT_EQ(one->GetFrameRecord(0)->sourceX, 40);
    EXPECT_EQ(one->GetFrameRecord(0)->sourceY, 24);
    EXPECT_EQ(one->frameWidth, 16);

    const Sprite* longest = m_scene->FindSprite("longest");
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->GetFrameCount(), SceneDescription::kMaxFrames);
    EXPECT_EQ(m_log.Errors(), 0);
}

// A sprite's numbers place and cut a picture on a screen of a few thousand
// units: one far beyond any (a slip of the keyboard in the scene file) is
// held at the bound, logged, so that laying out the frames and testing a
// touch on the sprite stay in range.
TEST_F(SceneDescriptionTest, SpriteNumbersBeyondAnyScreenAreHeldAtTheBound)
{
    constexpr int kFar = SceneXml::kFarOff;
    // Seven numbers go past the bound: both rectangle coordinates, the frame height and both
    // anchors of the strip, then x and y of the first listed frame. Several do not fit in 32 bits,
    // so they have to be held before they are narrowed to int.
    Load("<S>" + Pictures() +
         "<Sprites>"
         "<TextureSprite name=\"strip\" texture=\"sheet\" rectX=\"3000000000\" rectY=\"-3000000000\""
         " rectWidth=\"16\" rectHeight=\"16\" frameWidth=\"16\" frameHeight=\"200000000\" numFrames=\"30\""
         " anchorX=\"-3000000000\" anchorY=\"2147483647\"/>"
         "<ImageSprite name=\"listed\" image=\"icon\" frameWidth=\"8\" frameHeight=\"8\">"
         "<F x=\"-2147483648\" y=\"5000000000\"/><F x=\"4\" y=\"2\"/></ImageSprite>"
         "</Sprites></S>");
    ASSERT_EQ(m_scene->GetSpriteCount(), 2);

    Sprite* strip = m_scene->FindSprite("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->frameWidth, 16);
    EXPECT_EQ(strip->frameHeight, kFar);
    EXPECT_EQ(strip->GetFrameRecord(0)->sourceX, kFar);
    EXPECT_EQ(strip->GetFrameRecord(0)->sourceY, -kFar);
    // The rectangle is as wide as one frame, so all 30 frames form a column, and frame 29 lies 29
    // frame heights below the first. The bound has to be small enough for 29 * kFar to fit in an
    // int.
    EXPECT_EQ(strip->GetFrameRecord(29)->sourceY, -kFar + 29 * kFar);
    int anchor[2] = {};
    strip->GetAnchor(anchor);
    EXPECT_EQ(anchor[0], -kFar);
    EXPECT_EQ(anchor[1], kFar);
    // A touch on the screen measures from the anchor: inside the far-off
    // frame's width only right of the sprite.
    EXPECT_FALSE(strip->HitTest(0, 0));
    // An anchor of (-kFar, kFar) shifts the sprite's area right and up: x runs from kFar for 16
    // units and y from -kFar up to 0. The point is 8 units into the width and on the last row,
    // while (0, 0) lies left of it.
    EXPECT_TRUE(strip->HitTest(kFar + 8, -1));

    const Sprite* listed = m_scene->FindSprite("listed");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->GetFrameRecord(0)->sourceX, -kFar);
    EXPECT_EQ(listed->GetFrameRecord(0)->sourceY, kFar);
    // Ordinary numbers next to the held ones are read unchanged.
    EXPECT_EQ(listed->GetFrameRecord(1)->sourceX, 4);
    EXPECT_EQ(listed->GetFrameRecord(1)->sourceY, 2);

    // One error for each number held.
    EXPECT_EQ(m_log.Errors(), 7);
    EXPECT_TRUE(m_log.Contains("rectX=\"3000000000\" of TextureSprite lies far off any screen"));
}

TEST_F(SceneDescriptionTest, MissingPicturesAndLongListsAreBounded)
{
    std::ostringstream xml;
    xml << "<S><Images><I name=\"gone\" path=\"Pics\\Missing.tga\"/></Images>"
           "<Textures><T name=\"gone\" path=\"Pics\\Missing.tga\"/></Textures><Sprites>";
    // Five entries over the limit, each with its own name, so none can be passed over as a
    // duplicate. All refer to an image that failed to load, so each one read logs an error and
    // makes no sprite.
    for (int i = 0; i < SceneDescription::kMaxEntries + 5; ++i)
        xml << "<ImageSprite name=\"s" << i << "\" image=\"gone\"/>";
    xml << "</Sprites></S>";
    Load(xml.str());
    EXPECT_EQ(m_scene->GetImageCount(), 0);
    EXPECT_EQ(m_scene->GetTextureCount(), 0);
    EXPECT_EQ(m_scene->GetSpriteCount(), 0);
    EXPECT_TRUE(m_log.Contains("image 'gone' ('Pics\\Missing.tga') could not be loaded"));
    EXPECT_TRUE(m_log.Contains("texture 'gone' ('Pics\\Missing.tga') could not be loaded"));
    // The limit is 1024, so the list has 1024 + 5 entries. Together with the two missing pictures
    // and this message that comes to 3 + 1024 errors.
    EXPECT_TRUE(m_log.Contains("\"Sprites\" lists 1029 entries, only the first 1024 are read"));
    // One error per list cut and per missing picture, one per sprite read.
    EXPECT_EQ(m_log.Errors(), 3 + SceneDescription::kMaxEntries);
}

TEST_F(SceneDescriptionTest, AStatesOwnSpriteJoinsTheTableUnderAFreeName)
{
    Load("<S>" + Pictures() + "<Sprites><TextureSprite name=\"listed\" texture=\"sheet\"/></Sprites></S>");
    Texture* sheet = m_scene->FindTexture("sheet");
    auto made = std::make_unique<TextureSprite>(sheet, 1, 8, 8);
    // Taken before the move, since made is empty afterwards; the table owns the sprite from then
    // on and returns the same pointer.
    Sprite* mine = made.get();
    EXPECT_EQ(m_scene->AddSprite("mine", std::move(made)), mine);
    EXPECT_EQ(m_scene->FindSprite("mine"), mine);
    EXPECT_EQ(m_log.Errors(), 0);

    // A taken name, whether the file's or the state's, keeps its sprite.
    for (const char* taken : {"listed", "mine"})
    {
        const Sprite* kept = m_scene->FindSprite(taken);
        // A refused sprite yields null, and the caller has already given up ownership of it, so
        // nothing may be kept that points to it.
        EXPECT_EQ(m_scene->AddSprite(taken, std::make_unique<TextureSprite>(sheet, 1, 4, 4)), nullptr) << taken;
        EXPECT_EQ(m_scene->FindSprite(taken), kept) << taken;
        EXPECT_TRUE(m_log.Contains(std::string("sprite '") + taken + "' is already in the table")) << taken;
    }
    EXPECT_EQ(m_log.Errors(), 2);

    // A null sprite is not entered under its name, so the count stays at the two sprites added
    // before.
    EXPECT_EQ(m_scene->AddSprite("none", nullptr), nullptr);
    EXPECT_EQ(m_scene->FindSprite("none"), nullptr);
    EXPECT_EQ(m_scene->GetSpriteCount(), 2);
}

TEST_F(SceneDescriptionTest, AFractionalPointReadsItsXAndY)
{
    std::unique_ptr<XmlNode> node = Parse("<P x=\"12.5\" y=\"-7.25\"/>");
    ASSERT_NE(node, nullptr);
    // Starts at zero, so both checks depend on the function having written the two elements.
    float point[2] = {};
    SceneDescription::ReadPointF(*node, point);
    EXPECT_FLOAT_EQ(point[0], 12.5f);
    EXPECT_FLOAT_EQ(point[1], -7.25f);
}

TEST_F(SceneDescriptionTest, ReleaseGivesEveryPictureBack)
{
    // Counted against a starting value, because other owners may hold textures in the shared
    // manager.
    const size_t before = TextureManager::Instance()->GetTextures().size();
    Load("<S>" + Pictures() + "<Sprites><TextureSprite name=\"a\" texture=\"sheet\"/></Sprites></S>");
    // The image and the texture add one entry each; the sprite borrows the texture and adds none.
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before + 2);
    m_scene->Release();
    EXPECT_EQ(m_scene->GetSpriteCount(), 0);
    EXPECT_EQ(m_scene->GetTextureCount(), 0);
    EXPECT_EQ(m_scene->GetImageCount(), 0);
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before);

    // A scene dropped without a Release gives them back as well.
    Load("<S>" + Pictures() + "</S>");
    // Loading works again after a Release, and the names are free, since both pictures are entered
    // anew.
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before + 2);
    m_scene.reset();
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before);
}

TEST_F(SceneDescriptionTest, APerspectiveWithoutAttributesTakesTheScenesDefaults)
{
    Load("<S><Camera><Projection type=\"Perspective\"/></Camera></S>");
    NDSCamera* camera = NDSCameraManager::Instance()->GetCamera();
    ASSERT_NE(camera, nullptr);
    auto* perspective = dynamic_cast<PerspectiveController*>(camera->GetProjectionController());
    ASSERT_NE(perspective, nullptr);
    // The default angle is 20 degrees. The near and far defaults, 1 and 256, are the same as for
    // the ortho projection.
    EXPECT_NEAR(perspective->GetSine(), std::sin(20.0f * kPi / 180.0f), 1e-4f);
    EXPECT_FLOAT_EQ(perspective->GetAspect(), 1.333f);
    EXPECT_FLOAT_EQ(perspective->GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(perspective->GetFar(), 256.0f);
}
