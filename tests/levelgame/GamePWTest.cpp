#include "levelgame/GamePW.h"

#include "app/input/ForceFeedback.h"
#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/MessageServer.h"
#include "core/PackWriter.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/TimeInfo.h"
#include "devtools/ObjectSettingsDialog.h"
#include "devtools/PositionEditor.h"
#include "devtools/RemoteEditor.h"
#include "framework/LoadingScreen.h"
#include "framework/NDSInputMapperPW.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/CameraControl.h"
#include "graphics/Cast.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Fog.h"
#include "graphics/Font.h"
#include "graphics/FreeCameraControl.h"
#include "graphics/FullscreenEffects.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/Hud.h"
#include "graphics/Light.h"
#include "graphics/MotionBlur.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextManager.h"
#include "graphics/TextureManager.h"
#include "graphics/World.h"
#include "graphics/WorldLineIntersection.h"
#include "graphics/WorldPVS.h"
#include "levelgame/GameParameters.h"
#include "levelgame/GameSettings.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuClump.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/os/MessageBox.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "scene/BillboardElement.h"
#include "scene/GameElement.h"
#include "tests/core/TempFolder.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
GamePW* CurrentLevel()
{
    return dynamic_cast<GamePW*>(MainProgram::Instance()->GetCurrentState());
}

std::vector<std::string> MemberNames(const char* castName)
{
    std::vector<std::string> names;
    Cast* cast = LevelSettings::FindCast(castName);
    for (int i = 0; cast != nullptr && i < cast->GetMemberCount(); ++i)
        names.push_back(cast->GetMember(i)->GetName());
    return names;
}

std::string Shortcut(const char* name)
{
    for (const auto& [key, value] : FileSystem::Instance()->GetShortcuts())
    {
        if (key == name)
            return value;
    }
    return "<none>";
}

// The objects browser's top-level folders, in order.
std::vector<std::string> BrowserFolders(CObjectSettingsDialog& browser)
{
    std::vector<std::string> names;
    ObjectsBrowserTreeCtrl& tree = browser.Tree();
    for (int item : tree.GetChildren(ObjectsBrowserTreeCtrl::kRoot))
        names.push_back(tree.GetItemText(item));
    return names;
}

// Whether any item of the browser's tree stands for the object.
bool BrowserLists(CObjectSettingsDialog& browser, const Object* object)
{
    ObjectsBrowserTreeCtrl& tree = browser.Tree();
    std::vector<int> open = tree.GetChildren(ObjectsBrowserTreeCtrl::kRoot);
    while (!open.empty())
    {
        const int item = open.back();
        open.pop_back();
        if (tree.GetItemObject(item) == object)
            return true;
        const std::vector<int>& children = tree.GetChildren(item);
        open.insert(open.end(), children.begin(), children.end());
    }
    return false;
}

constexpr int kF11Key = platform::vk::kF1 + 10;

int Brightness(const RwRGBA& pixel)
{
    return pixel.red + pixel.green + pixel.blue;
}

// For failure messages.
std::string Rgb(const RwRGBA& pixel)
{
    return std::to_string(pixel.red) + " " + std::to_string(pixel.green) + " " + std::to_string(pixel.blue);
}

bool Contains(const std::vector<RenderObject*>& list, const RenderObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// The window's last picture, top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<RwRGBA> pixels;
};

Picture GrabPicture()
{
    Picture picture;
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    RwImage* image = camera != nullptr ? RenderWareUtil::GrabCameraImage(camera->GetRwCamera()) : nullptr;
    if (image == nullptr)
        return picture;
    picture.width = RwImageGetWidth(image);
    picture.height = RwImageGetHeight(image);
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
            picture.pixels.push_back(RwRGBA{p[0], p[1], p[2], p[3]});
        }
    }
    RwImageDestroy(image);
    return picture;
}

// Which pixels of two pictures of one size differ visibly.
std::vector<bool> Changed(const Picture& a, const Picture& b)
{
    std::vector<bool> changed(a.pixels.size(), false);
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        changed[i] = std::abs(Brightness(a.pixels[i]) - Brightness(b.pixels[i])) > 30;
    return changed;
}

// The level's picture with the debug HUD text set to text for its frames,
// enough of them for the motion blur to forget the text drawn before.
Picture PictureWithHudText(GamePW* level, const char* text)
{
    Debug* debug = Debug::Instance();
    debug->ClearHudText();
    debug->AppendHudText(text);
    for (int i = 0; i < 8; ++i)
        level->Render();
    debug->ClearHudText();
    return GrabPicture();
}

// The sample level of the game root, started once for the whole suite: a
// start of the program costs seconds in the sanitizer build. The tests run in
// the order written; the last one ends the level.
class GamePWLevelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScreenHarness::Options options;
        options.root = ScreenHarness::Root::Game;
        s_harness = std::make_unique<ScreenHarness>(options);
        // Texts another test read must not stand in for those the level reads.
        TextManager::Instance()->Clear();
        s_started = s_harness->Start("GamePW");
    }

    static void TearDownTestSuite() { s_harness.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_started) << "the level did not start";
        ASSERT_NE(CurrentLevel(), nullptr);
        platform::ClearRecordedMessageBoxes();
    }

    static ScreenHarness& Harness() { return *s_harness; }

    static inline std::unique_ptr<ScreenHarness> s_harness;
    static inline bool s_started = false;
};

TEST_F(GamePWLevelTest, InitLoadsTheSampleLevelIntoItsCastsInOrder)
{
    GamePW* level = CurrentLevel();
    EXPECT_TRUE(level->IsLoaded());
    EXPECT_EQ(level->GetLevelNumber(), 1);
    EXPECT_EQ(Shortcut("<LP>"), "data\\pc\\level01\\");
    EXPECT_EQ(Shortcut("<CLP>"), "data\\common\\level01");
    EXPECT_EQ(Shortcut("<ELP>"), "<none>");

    struct Expected
    {
        const char* cast;
        std::vector<std::string> members;
    };
    const Expected casts[] = {
        {"global", {"Game Settings"}},
        {"tracks", {}},
        {"hud", {"Hud"}},
        {"particles", {}},
        {"forceFeedback", {"ForceFeedback"}},
        {"sfx", {}},
        {"anims", {}},
        {"aiglobal", {}},
        {"misc", {"Remote Editor", "Debug Display", "Position Editor", "Cameras|Free Camera"}},
        {"display",
         {"RenderWare", "World Prelighting", "Display Settings", "Fullscreen Effects", "Ambient Light",
          "Directional Light", "Fog", "Skydome"}},
        {"objects", {}},
        {"levelparticles", {}},
        {"level", {"World"}},
        {"levelai", {}},
        {"levelsfx", {}},
        {"platform", {"MotionBlur"}},
    };
    for (const Expected& expected : casts)
    {
        EXPECT_NE(LevelSettings::FindCast(expected.cast), nullptr) << expected.cast;
        EXPECT_EQ(MemberNames(expected.cast), expected.members) << expected.cast;
        // The level's own objects are saved as plain blocks: only what the
        // files or the editor create is dynamic.
        Cast* cast = LevelSettings::FindCast(expected.cast);
        for (int i = 0; cast != nullptr && i < cast->GetMemberCount(); ++i)
            EXPECT_FALSE(cast->GetMember(i)->GetFlag()) << cast->GetMember(i)->GetName();
    }
    EXPECT_EQ(CastManager::Instance()->GetCastCount(), static_cast<int>(std::size(casts)));

    // The world came from the sample level, the camera from misc.txt.
    ASSERT_NE(level->GetWorld()->GetRpWorld(), nullptr);
    EXPECT_EQ(RpWorldGetNumMaterials(level->GetWorld()->GetRpWorld()), 2);
    ASSERT_NE(level->GetCameraControl(), nullptr);
    EXPECT_FLOAT_EQ(level->GetCameraControl()->GetPosition()->z, -12.0f);
    EXPECT_EQ(level->GetFontCount(), 6);
    EXPECT_TRUE(PositionEditor::HasRayPicker());
    // The in-game menu's models are lit by their own light in place of the
    // level's.
    EXPECT_TRUE(MenuClump::IsSystemRunning());
    EXPECT_EQ(MenuClump::GetLightWorld(), level->GetWorld());
    // The objects browser lists the casts that have members from the start.
    EXPECT_EQ(BrowserFolders(*level->GetObjectsBrowser()),
              (std::vector<std::string>{"Global", "Hud", "Force Feedback", "Misc", "Display", "Level", "Platform"}));
    // The in-game menu's pack stays open for the pause menu.
    const auto& packs = FileSystem::Instance()->GetDataFiles();
    EXPECT_TRUE(std::any_of(packs.begin(), packs.end(),
                            [](const auto& pack) { return pack->path.find("ingame_menu.dat") != std::string::npos; }));
    // The loading screen is over and has let go of its pictures.
    EXPECT_FALSE(LoadingScreen::Instance()->IsShown());

    const std::string log = Harness().Log();
    EXPECT_NE(log.find("This is track 1\n"), std::string::npos);
    EXPECT_NE(log.find("Setting level path to: data\\pc\\level01\\\n"), std::string::npos);
    size_t at = 0;
    for (const char* checkpoint :
         {"At init  Line: 669", "Loading screen loaded:  Line: 699", "Before loading fonts:  Line: 805",
          "After loading fonts:  Line: 909", "After loading the world:  Line: 1159", "After load settings:  Line: 1396",
          "Game loaded:  Line: 1501"})
    {
        at = log.find(checkpoint, at);
        EXPECT_NE(at, std::string::npos) << checkpoint << " missing or out of order";
    }
    EXPECT_EQ(Harness().Errors(), 0);
}

// What the level's start sets up for the rest of the engine: the texts of
// the player's language, the debug display's category switches, and its
// world as the one that line tests search and the HUD's light lights.
TEST_F(GamePWLevelTest, TheStartReadsTheTextsAndMakesTheLevelsWorldTheEnginesOwn)
{
    GamePW* level = CurrentLevel();
    EXPECT_EQ(TextManager::Instance()->GetText(2), "Press Start");

    DebugDisplay* debug = DebugDisplay::Instance();
    debug->SetCategoryEnabled("probe category", true);
    EXPECT_TRUE(debug->IsCategoryEnabled("probe category"));
    EXPECT_TRUE(debug->SetCategory("probe category"));
    debug->SetCategoryEnabled("probe category", false);
    debug->SetCategory(nullptr);

    RpWorld* world = level->GetWorld()->GetRpWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RwGraphics::Instance()->GetWorld(), world);
    ASSERT_NE(Hud::Instance()->GetLight(), nullptr);
    EXPECT_EQ(RpLightGetWorld(Hud::Instance()->GetLight()->GetRpLight()), world);
    // A plumb line through the ground in front of the camera meets it.
    const float hit = WorldLineIntersection(Vector3(0.0f, 50.0f, 0.0f), Vector3(0.0f, -50.0f, 0.0f));
    EXPECT_GT(hit, 0.0f);
    EXPECT_LT(hit, 1.0f);
}

// A bright pixel of the ground: the camera looks along the sample level from
// above its near edge, so the lower part of the window shows grass or road.
constexpr int kGroundX = 512;
constexpr int kGroundY = 700;

TEST_F(GamePWLevelTest, TheFirstFramesFadeInFromBlackAndTheWorldWaitsForAnUpdate)
{
    GamePW* level = CurrentLevel();
    EXPECT_FALSE(level->IsWorldRendered());
    // Drawn before any update and past the fade: the sky box shows all round,
    // the ground of the world does not.
    TimeInfo::Instance()->SetTotalTime(5.0f);
    ASSERT_TRUE(level->Render());
    const RwRGBA withoutWorld = Harness().Pixel(kGroundX, kGroundY);

    // The level's first frame, at time 0: the fade quad is opaque black.
    TimeInfo::Instance()->SetTotalTime(0.0f);
    Harness().Step(0.0f);
    EXPECT_TRUE(level->IsWorldRendered());
    EXPECT_LT(Brightness(Harness().Pixel(kGroundX, kGroundY)), 6);
    EXPECT_LT(Brightness(Harness().Pixel(512, 384)), 6);

    // From one second on there is no quad: the ground shows.
    Harness().Step(1.0f);
    const RwRGBA ground = Harness().Pixel(kGroundX, kGroundY);
    // Without the world the sky's pale haze lay there; the grass is no sky.
    EXPECT_GE(withoutWorld.blue, withoutWorld.red) << Rgb(withoutWorld);
    EXPECT_LT(ground.blue + 30, ground.green) << Rgb(ground);
    EXPECT_FLOAT_EQ(level->GetLevelTime(), 1.0f);
}

// Over the level's first second a black quad fades the picture in, the
// more of it hidden the earlier the frame; a clock that has not started yet
// shows the level as it is.
TEST_F(GamePWLevelTest, TheFadeInHidesThePartOfTheFirstSecondStillToCome)
{
    GamePW* level = CurrentLevel();
    TimeInfo* time = TimeInfo::Instance();
    const float kept = time->GetTotalTime();
    // The world is drawn from the first update on.
    Harness().Step();
    const auto groundAt = [level, time](float seconds) {
        // The last picture shows through the motion blur: it is the whole
        // level each time.
        time->SetTotalTime(5.0f);
        for (int i = 0; i < 4; ++i)
            level->Render();
        time->SetTotalTime(seconds);
        EXPECT_TRUE(level->Render());
        return Brightness(Harness().Pixel(kGroundX, kGroundY));
    };
    const int whole = groundAt(5.0f);
    ASSERT_GT(whole, 150);
    struct Case
    {
        float seconds;
        float shown;
    };
    for (const Case& c : {Case{-0.5f, 1.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{0.5f, 0.5f},
                          Case{0.75f, 0.75f}, Case{1.0f, 1.0f}})
        EXPECT_NEAR(groundAt(c.seconds), whole * c.shown, 12.0f) << c.seconds;
    time->SetTotalTime(kept);
}

// The debug HUD text is the developer's: without "OnScreenMessages" in the
// configuration the player never sees it.
TEST_F(GamePWLevelTest, TheHudTextStaysOffThePictureUnlessOnScreenMessagesAreOn)
{
    GamePW* level = CurrentLevel();
    ASSERT_FALSE(level->AreOnScreenMessagesOn());
    TimeInfo::Instance()->SetTotalTime(5.0f);
    const auto draw = [level](const char* text) { return PictureWithHudText(level, text); };
    const Picture plain = draw("");
    const Picture withText = draw("WWWWWWWW\nWWWWWWWW\n");
    ASSERT_FALSE(plain.pixels.empty());
    const std::vector<bool> changed = Changed(plain, withText);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 0);
}

// The level is drawn through the effects camera, which takes the clip planes
// of the primary camera (the level's "RenderWare Settings"): the whole sample
// ground shows, and the sky box, 150 units out, closes the picture above it.
TEST_F(GamePWLevelTest, TheLevelIsDrawnOutToTheSettingsFarPlaneWithTheSkyAboveTheGround)
{
    GamePW* level = CurrentLevel();
    Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    EffectsCamera* scene = level->GetEffectsCamera();
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(scene, nullptr);
    TimeInfo::Instance()->SetTotalTime(5.0f);
    Harness().Step();
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(scene->GetRwCamera()), 0.1f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(scene->GetRwCamera()), 500.0f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(scene->GetRwCamera()), RwCameraGetFarClipPlane(primary->GetRwCamera()));

    // Overhead: the sky's blue.
    const RwRGBA sky = Harness().Pixel(512, 40);
    EXPECT_GT(sky.blue, 150) << Rgb(sky);
    EXPECT_GT(sky.blue, sky.red + 30) << Rgb(sky);
    // The far half of the ground, more than ten units from the camera.
    const RwRGBA far = Harness().Pixel(512, 540);
    EXPECT_GT(Brightness(far), 120) << Rgb(far);
    EXPECT_NE(Brightness(far), Brightness(sky));
}

// A later change of the window camera's clip planes reaches the camera the
// level is drawn through at the next frame, whichever plane moved.
TEST_F(GamePWLevelTest, TheSceneCameraFollowsAChangeOfEitherClipPlaneAtTheNextFrame)
{
    GamePW* level = CurrentLevel();
    Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    EffectsCamera* scene = level->GetEffectsCamera();
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(scene, nullptr);
    const float keptNear = RwCameraGetNearClipPlane(primary->GetRwCamera());
    const float keptFar = RwCameraGetFarClipPlane(primary->GetRwCamera());
    struct Case
    {
        const char* moved;
        float nearPlane;
        float farPlane;
    };
    // Each step starts from the planes the one before left.
    const Case steps[] = {
        {"near only", 0.25f, keptFar},
        {"far only", 0.25f, 300.0f},
        {"both", 0.5f, 200.0f},
        {"back to the level's", keptNear, keptFar},
    };
    for (const Case& c : steps)
    {
        primary->SetClipPlanes(c.nearPlane, c.farPlane);
        level->Render();
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(scene->GetRwCamera()), c.nearPlane) << c.moved;
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(scene->GetRwCamera()), c.farPlane) << c.moved;
    }

    // And the picture shows it: a far plane two units out cuts the sky off.
    TimeInfo::Instance()->SetTotalTime(5.0f);
    const auto overhead = [level] {
        for (int i = 0; i < 8; ++i)
            level->Render();
        return Harness().Pixel(512, 40);
    };
    const RwRGBA sky = overhead();
    primary->SetClipPlanes(keptNear, 2.0f);
    const RwRGBA cut = overhead();
    primary->SetClipPlanes(keptNear, keptFar);
    EXPECT_GT(std::abs(Brightness(sky) - Brightness(cut)), 60) << Rgb(sky) << " / " << Rgb(cut);
    EXPECT_EQ(Brightness(overhead()), Brightness(sky));
}

TEST_F(GamePWLevelTest, EachUpdateSetsTheMotionBlurFromItsNormalFactorAndTheRenderHandsItToTheIris)
{
    GamePW* level = CurrentLevel();
    FullscreenEffects* effects = FullscreenEffectsParams::Instance()->GetEffects();
    EffectsCamera* overlay = level->GetEffectsCamera();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(overlay, nullptr);
    MotionBlur* blur = MotionBlur::Instance();
    const float normal = blur->normalFactor;
    struct Case
    {
        float normalFactor;
        float amount;  // normal factor x 255, truncated
    };
    for (const Case& c : {Case{0.3f, 76.0f}, Case{0.5f, 127.0f}})
    {
        blur->normalFactor = c.normalFactor;
        blur->currentFactor = 0.0f;
        effects->SetIrisKind(2);
        Harness().Step();
        EXPECT_FLOAT_EQ(blur->currentFactor, c.normalFactor);
        EXPECT_EQ(effects->GetIrisKind(), 0);
        EXPECT_FLOAT_EQ(effects->GetMotionBlurAmount(), c.amount);
        EXPECT_FLOAT_EQ(overlay->fadeAlpha, 1.0f - c.amount / 256.0f);
    }
    // A factor typed into the browser or read from the settings text that
    // times 255 is no int (or no number at all) stands at the end of the int
    // range, or at 0, rather than overflowing the truncation.
    const struct
    {
        float normalFactor;
        float amount;
    } unreadable[] = {{1e10f, 2147483648.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : unreadable)
    {
        blur->normalFactor = c.normalFactor;
        Harness().Step();
        EXPECT_FLOAT_EQ(effects->GetMotionBlurAmount(), c.amount) << c.normalFactor;
    }
    blur->normalFactor = normal;

    // The effects camera sees the window camera's view, its height scaled by
    // the window's proportions.
    Camera* window = RwGraphics::Instance()->GetPrimaryCamera();
    const RwV2d* from = RwCameraGetViewWindow(window->GetRwCamera());
    const RwV2d* to = RwCameraGetViewWindow(overlay->GetRwCamera());
    EXPECT_FLOAT_EQ(to->x, from->x);
    EXPECT_FLOAT_EQ(to->y, from->y * window->GetHeight() / window->GetWidth());
    EXPECT_LT(to->y, from->y);
}

// What the debug display was given is drawn for one frame; the next update
// starts it empty, so a marker does not linger where its object has gone.
TEST_F(GamePWLevelTest, TheDebugDisplaysLinesAndTextsLastUntilTheNextUpdate)
{
    CurrentLevel()->Resume();
    DebugDisplay* debug = DebugDisplay::Instance();
    debug->SetCategory(nullptr);
    const Vector3 from(1.0f, 2.0f, 3.0f);
    debug->AddLine(from, Vector3(4.0f, 5.0f, 6.0f), 0xffffffffu);
    debug->AddText(from, "probe", 0xffffffffu);
    const auto queued = [debug, &from] {
        const std::vector<RwIm3DVertex>& lines = debug->GetLineVertices();
        const bool line = std::any_of(lines.begin(), lines.end(), [&from](const RwIm3DVertex& vertex) {
            return vertex.objVertex.x == from.x && vertex.objVertex.y == from.y && vertex.objVertex.z == from.z;
        });
        const std::vector<DebugDisplay::Text>& texts = debug->GetTexts();
        const bool text = std::any_of(texts.begin(), texts.end(),
                                      [](const DebugDisplay::Text& entry) { return entry.text == "probe"; });
        return std::make_pair(line, text);
    };
    ASSERT_EQ(queued(), std::make_pair(true, true));
    Harness().Step();
    EXPECT_EQ(queued(), std::make_pair(false, false));
}

TEST_F(GamePWLevelTest, F12TakesOneNumberedScreenshotAndF11KeepsTakingThemUntilPressedAgain)
{
    auto exists = [](int n) {
        char name[64];
        std::snprintf(name, sizeof(name), "Velmoor - %04d.tga", n);
        return std::filesystem::exists(Harness().Disk(name));
    };
    ASSERT_EQ(GamePW::GetScreenshotCounter(), 1);
    Harness().PressKey(platform::vk::kF12);
    EXPECT_TRUE(exists(1));
    EXPECT_FALSE(exists(2));
    Harness().PressKey(platform::vk::kF12);
    EXPECT_TRUE(exists(2));
    EXPECT_FALSE(exists(3));
    EXPECT_NE(Harness().Log().find("saving: Velmoor - 0002.tga\n"), std::string::npos);

    // The window-sized picture, as the TGA header tells.
    std::ifstream picture(Harness().Disk("Velmoor - 0001.tga"), std::ios::binary);
    unsigned char header[18] = {};
    picture.read(reinterpret_cast<char*>(header), sizeof(header));
    EXPECT_EQ(header[12] | (header[13] << 8), 256);
    EXPECT_EQ(header[14] | (header[15] << 8), 192);

    Harness().PressKey(kF11Key);  // on: a file in the frame it is pressed and in the next
    Harness().Step();
    EXPECT_TRUE(exists(3) && exists(4) && exists(5));
    Harness().PressKey(kF11Key);  // off before the frame's picture
    EXPECT_FALSE(exists(6));
    EXPECT_FALSE(CurrentLevel()->IsContinuousCaptureOn());
}

TEST_F(GamePWLevelTest, CreatedElementsAreNumberedAndParticleSystemsDrawnWithTheTransparentObjects)
{
    GamePW* level = CurrentLevel();
    level->SystemMessage("create game element", const_cast<char*>("GeParticleSystem"), nullptr);
    level->SystemMessage("create game element", const_cast<char*>("GeParticleSystem"), nullptr);
    EXPECT_EQ(MemberNames("levelparticles"), (std::vector<std::string>{"GeParticleSystem_1", "GeParticleSystem_2"}));
    EXPECT_TRUE(MemberNames("objects").empty());
    ASSERT_EQ(level->GetGameElements().size(), 2u);
    Cast* particles = LevelSettings::FindCast("levelparticles");
    for (int i = 0; i < 2; ++i)
    {
        GameElement* element = level->GetGameElements()[static_cast<size_t>(i)];
        EXPECT_TRUE(particles->GetMember(i)->GetFlag());
        EXPECT_TRUE(Contains(level->GetWorld()->GetTransparentObjects(), element));
        EXPECT_FALSE(Contains(level->GetWorld()->GetOpaqueObjects(), element));
        // Ten units in front of the camera, which looks along +z from z = -12.
        EXPECT_NEAR(element->GetPosition()->z, -2.0f, 0.01f);
    }
    // The newest is the one selected in the browser.
    EXPECT_EQ(level->GetObjectsBrowser()->GetSelectedObject(), level->GetGameElements()[1]);

    level->SystemMessage("create game element", const_cast<char*>("NoSuchElement"), nullptr);
    EXPECT_EQ(level->GetGameElements().size(), 2u);
    ASSERT_FALSE(platform::RecordedMessageBoxes().empty());
    EXPECT_EQ(platform::RecordedMessageBoxes().back().text, "Factory: could not create\n\"NoSuchElement\"");
}

// Particle systems of either kind are listed with the level's particles, the
// rest with its objects; the effects that blend are drawn after the opaque
// world. A deletion takes each out of its own cast.
TEST_F(GamePWLevelTest, EachKindOfCreatedElementIsListedInItsCastAndDrawnInItsPass)
{
    GamePW* level = CurrentLevel();
    struct Case
    {
        const char* className;
        const char* cast;
        bool transparent;
    };
    const Case cases[] = {
        {"GeParticleSystem", "levelparticles", true},
        {"GeFastParticleSystem", "levelparticles", true},
        {"Lensflares", "objects", true},
        {"ClumpElement", "objects", false},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("Kind ") + c.className;
        GameElement* element = level->CreateGameElement(c.className, name.c_str(), false);
        ASSERT_NE(element, nullptr) << c.className;
        for (const char* cast : {"objects", "levelparticles"})
        {
            const std::vector<std::string> members = MemberNames(cast);
            const bool listed = std::find(members.begin(), members.end(), name) != members.end();
            EXPECT_EQ(listed, std::string(cast) == c.cast) << c.className << " in " << cast;
        }
        EXPECT_EQ(Contains(level->GetWorld()->GetTransparentObjects(), element), c.transparent) << c.className;
        EXPECT_EQ(Contains(level->GetWorld()->GetOpaqueObjects(), element), !c.transparent) << c.className;

        level->SystemMessage("delete object", static_cast<Object*>(element), nullptr);
        const std::vector<std::string> left = MemberNames(c.cast);
        EXPECT_EQ(std::find(left.begin(), left.end(), name), left.end()) << c.className;
    }
}

// A new element is selected, and the position editor's marker is drawn over
// the level where it stands, ten units in front of the camera; deleting the
// element takes the marker out of the picture.
TEST_F(GamePWLevelTest, ANewElementsEditorMarkerShowsInThePictureUntilTheElementIsDeleted)
{
    GamePW* level = CurrentLevel();
    TimeInfo::Instance()->SetTotalTime(5.0f);
    const auto draw = [] {
        for (int i = 0; i < 12; ++i)
            Harness().Step();
        return GrabPicture();
    };
    const Picture before = draw();
    GameElement* sparks = level->CreateGameElement("GeParticleSystem", "Shown Sparks", false);
    ASSERT_NE(sparks, nullptr);
    const Picture shown = draw();
    level->SystemMessage("delete object", static_cast<Object*>(sparks), nullptr);
    const Picture after = draw();
    ASSERT_FALSE(before.pixels.empty());
    const std::vector<bool> added = Changed(before, shown);
    const std::vector<bool> left = Changed(before, after);
    // A marker, not a stray pixel.
    EXPECT_GT(std::count(added.begin(), added.end(), true), 40);
    EXPECT_EQ(std::count(left.begin(), left.end(), true), 0);
}

TEST_F(GamePWLevelTest, RenamingKeepsTheBranchRefusesDuplicatesAndLeavesOtherCastsAlone)
{
    GamePW* level = CurrentLevel();
    GameElement* crate = level->CreateGameElement("ClumpElement", "Props|Crate", false);
    GameElement* barrel = level->CreateGameElement("ClumpElement", "Barrel", false);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(barrel, nullptr);
    EXPECT_TRUE(Contains(level->GetWorld()->GetOpaqueObjects(), crate));

    EXPECT_EQ(level->SystemMessage("rename object", static_cast<Object*>(crate), const_cast<char*>("Box")), 1);
    EXPECT_STREQ(crate->GetName(), "Props|Box");
    EXPECT_EQ(level->SystemMessage("rename object", static_cast<Object*>(barrel), const_cast<char*>("Props|Box")), 0);
    EXPECT_STREQ(barrel->GetName(), "Barrel");
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "name not unique");

    CameraControl* camera = level->GetCameraControl();
    EXPECT_EQ(level->SystemMessage("rename object", static_cast<Object*>(camera), const_cast<char*>("Other")), 1);
    EXPECT_STREQ(camera->GetName(), "Cameras|Free Camera");
}

TEST_F(GamePWLevelTest, FindGameElementAnswersTheLaterOfTwoNamesakes)
{
    GamePW* level = CurrentLevel();
    GameElement* first = level->CreateGameElement("ClumpElement", "Twin", false);
    GameElement* second = level->CreateGameElement("ClumpElement", "Twin", false);
    const int find = MessageServer::Instance()->GetMessageId(GameElement::kFindMessageName);
    EXPECT_EQ(level->HandleMessage(find, const_cast<char*>("Twin")), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(level->HandleMessage(find, const_cast<char*>("Nobody")), nullptr);
}

TEST_F(GamePWLevelTest, ARequestedDeletionHappensAtTheEndOfThatUpdateAndDeleteObjectAtOnce)
{
    GamePW* level = CurrentLevel();
    GameElement* doomed = level->CreateGameElement("ClumpElement", "Doomed", false);
    GameElement* now = level->CreateGameElement("ClumpElement", "Now", false);
    // Selected in the browser, so the position editor holds it through the update.
    level->SystemMessage("select gameelement", static_cast<Object*>(doomed), nullptr);
    const int remove = MessageServer::Instance()->GetMessageId("delete game element");
    EXPECT_EQ(level->HandleMessage(remove, doomed), nullptr);
    ASSERT_EQ(level->GetDeletionQueue().size(), 1u);
    EXPECT_EQ(level->HandleMessage(GameElement::kResetMessage, doomed), nullptr);

    Harness().Step();
    EXPECT_TRUE(level->GetDeletionQueue().empty());
    const std::vector<GameElement*>& elements = level->GetGameElements();
    EXPECT_EQ(std::find(elements.begin(), elements.end(), doomed), elements.end());
    EXPECT_FALSE(Contains(level->GetWorld()->GetOpaqueObjects(), doomed));
    const std::vector<std::string> afterUpdate = MemberNames("objects");
    EXPECT_EQ(std::find(afterUpdate.begin(), afterUpdate.end(), "Doomed"), afterUpdate.end());
    EXPECT_EQ(level->GetPositionEditor()->GetTarget(), doomed);

    // "delete object" takes only game elements, and at once.
    level->SystemMessage("delete object", static_cast<Object*>(level->GetFog()), nullptr);
    EXPECT_EQ(MemberNames("display").size(), 8u);
    level->SystemMessage("delete object", static_cast<Object*>(now), nullptr);
    EXPECT_EQ(std::find(elements.begin(), elements.end(), now), elements.end());
    const std::vector<std::string> objects = MemberNames("objects");
    EXPECT_EQ(std::find(objects.begin(), objects.end(), "Now"), objects.end());
}

TEST_F(GamePWLevelTest, ADeletionTakesTheElementOutOfTheBrowserWhichThenListsTheLevelBeforeTheObjects)
{
    GamePW* level = CurrentLevel();
    CObjectSettingsDialog& browser = *level->GetObjectsBrowser();
    GameElement* kept = level->CreateGameElement("ClumpElement", "Kept", false);
    level->CreateGameElement("GeParticleSystem", "Sparks", false);
    GameElement* gone = level->CreateGameElement("ClumpElement", "Gone", false);
    // The level's casts that the two orders place differently.
    const auto placed = [&browser] {
        std::vector<std::string> order;
        for (const std::string& folder : BrowserFolders(browser))
        {
            if (folder == "Objects" || folder == "Level Particles" || folder == "Level")
                order.push_back(folder);
        }
        return order;
    };
    EXPECT_EQ(placed(), (std::vector<std::string>{"Objects", "Level Particles", "Level"}));
    EXPECT_TRUE(BrowserLists(browser, gone));

    level->SystemMessage("delete object", static_cast<Object*>(gone), nullptr);
    EXPECT_FALSE(BrowserLists(browser, gone));
    EXPECT_TRUE(BrowserLists(browser, kept));
    EXPECT_EQ(placed(), (std::vector<std::string>{"Level", "Objects", "Level Particles"}));
}

TEST_F(GamePWLevelTest, TheLevelsElementsRunWithEachUpdateAndStandStillWhilePaused)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    auto* blinker = dynamic_cast<BillboardElement*>(level->CreateGameElement("BillboardElement", "Blinker", false));
    ASSERT_NE(blinker, nullptr);
    const float start = blinker->GetBlinkTimer();
    Harness().Step(0.25f);
    EXPECT_FLOAT_EQ(blinker->GetBlinkTimer(), start + 0.25f);

    PWMenu::Instance()->SetMenu("none");
    level->Pause();
    Harness().Step(0.25f);
    EXPECT_FLOAT_EQ(blinker->GetBlinkTimer(), start + 0.25f);
    level->Resume();
    level->SystemMessage("delete object", static_cast<Object*>(blinker), nullptr);
}

// The level's ambient and directional lights light its world and models,
// and stay in the world through each update.
TEST_F(GamePWLevelTest, TheLevelsTwoLightsStayInItsWorldThroughTheUpdates)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    Harness().Step();
    RpWorld* world = level->GetWorld()->GetRpWorld();
    ASSERT_NE(world, nullptr);
    for (const char* name : {"Ambient Light", "Directional Light"})
    {
        auto* light = dynamic_cast<Light*>(LevelSettings::FindCast("display")->FindMember(name, 0)->GetObject());
        ASSERT_NE(light, nullptr) << name;
        EXPECT_EQ(RpLightGetWorld(light->GetRpLight()), world) << name;
    }
}

// A light has no shape of its own: the position editor shows a marker in its
// place, which each update turns to where the light now points.
TEST_F(GamePWLevelTest, TheEditorsMarkerOfASelectedLightFollowsTheLightEachUpdate)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    auto* light =
        dynamic_cast<Light*>(LevelSettings::FindCast("display")->FindMember("Directional Light", 0)->GetObject());
    ASSERT_NE(light, nullptr);
    const Quaternion rotation = light->GetRotation();
    level->GetObjectsBrowser()->SelectObject(light);
    Harness().Step();
    PositionEditor* editor = level->GetPositionEditor();
    ASSERT_EQ(editor->GetTarget(), light);
    RenderObject* marker = editor->GetEditedObject();
    ASSERT_NE(marker, nullptr);

    const Quaternion quarterTurn(0.70710678f, 0.0f, 0.70710678f, 0.0f);
    light->SetRotation(quarterTurn);
    Harness().Step();
    const Quaternion* shown = marker->GetRotation();
    EXPECT_NEAR(shown->w, quarterTurn.w, 1e-5f);
    EXPECT_NEAR(shown->y, quarterTurn.y, 1e-5f);

    light->SetRotation(rotation);
    level->GetObjectsBrowser()->Tree().SelectItem(0);
    Harness().Step();
}

TEST_F(GamePWLevelTest, ThePositionEditorPicksAmongTheLevelsElements)
{
    GamePW* level = CurrentLevel();
    GameElement* near = level->CreateGameElement("ClumpElement", "Near", true);
    GameElement* far = level->CreateGameElement("ClumpElement", "Far", true);
    near->SetPosition(Vector3(100.0f, 0.5f, 5.0f));
    far->SetPosition(Vector3(100.0f, -0.5f, 9.0f));
    const Vector3 origin(100.0f, 0.0f, 0.0f);
    const Vector3 along(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(level->PickObjectOnRay(origin, along, 0), near);
    EXPECT_EQ(level->PickObjectOnRay(origin, along, 1), far);
    EXPECT_EQ(level->PickObjectOnRay(origin, along, 2), nullptr);
    // Quiet creations are neither counted nor listed.
    EXPECT_EQ(near->GetName(), nullptr);
}

TEST_F(GamePWLevelTest, CopyAndPasteMoveOneObjectsValuesThroughTheScratchFile)
{
    GamePW* level = CurrentLevel();
    WorldPrelightingSettings& prelighting = level->GetPrelighting();
    const Vector3 contrast = prelighting.contrast;
    prelighting.contrast = Vector3(0.5f, 0.25f, 0.125f);
    level->SystemMessage("copy settings", static_cast<Object*>(&prelighting), const_cast<char*>("World Prelighting"));
    prelighting.contrast = contrast;
    EXPECT_TRUE(std::filesystem::exists(Harness().Disk(GamePW::kScratchFile)));

    WorldPrelightingSettings other;
    level->SystemMessage("paste settings", static_cast<Object*>(&other), nullptr);
    EXPECT_FLOAT_EQ(other.contrast.y, 0.25f);
    EXPECT_FLOAT_EQ(other.contrast.z, 0.125f);
}

TEST_F(GamePWLevelTest, LostFocusOpensTheInGameMenuOnlyWhilePlaying)
{
    GamePW* level = CurrentLevel();
    PWMenu::Instance()->SetMenu("none");
    level->Pause();
    EXPECT_FALSE(ForceFeedback::Instance()->IsActive());
    level->SystemMessage("lost focus", nullptr, nullptr);
    EXPECT_EQ(PWMenu::Instance()->GetMenuName(), "none");
    // While paused the frame runs the menu, which has not finished.
    const float time = level->GetLevelTime();
    Harness().Step();
    EXPECT_TRUE(level->IsPaused());
    EXPECT_FLOAT_EQ(level->GetLevelTime(), time + ScreenHarness::kStep);
    level->Resume();
    EXPECT_TRUE(ForceFeedback::Instance()->IsActive());
    level->SystemMessage("lost focus", nullptr, nullptr);
    EXPECT_EQ(PWMenu::Instance()->GetMenuName(), "ingame_menu");
    // The pause menu runs only while the level is paused.
    EXPECT_TRUE(level->IsPaused());
    EXPECT_FALSE(ForceFeedback::Instance()->IsActive());
    level->Resume();
    level->SystemMessage("got focus", nullptr, nullptr);
    EXPECT_EQ(level->SystemMessage("Create Lightmaps", nullptr, nullptr), 0);
}

// The level's settings files are written by hand as often as by the editor:
// a block finds its member whatever the case of either name.
TEST_F(GamePWLevelTest, LoadSettingsReadsTheFilesAgainAndMatchesNamesWhateverTheirCase)
{
    GamePW* level = CurrentLevel();
    const std::string file = "level01/settings/display/display.txt";
    std::ifstream original(Harness().ProjectDisk(file));
    const std::string kept((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    ASSERT_NE(kept.find("\"World Prelighting\""), std::string::npos);
    Harness().WriteProjectFile(file, "OBJECT START\nclass type: \"class WorldPrelightingSettings\"\n"
                                     "[WorldPrelightingSettings] \"WORLD prelighting\"\n{\n"
                                     "    \"contrast\" 0.500000 0.250000 0.125000\n}\n");
    WorldPrelightingSettings& prelighting = level->GetPrelighting();
    const Vector3 contrast = prelighting.contrast;

    EXPECT_EQ(level->SystemMessage("load settings", nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(prelighting.contrast.x, 0.5f);
    EXPECT_FLOAT_EQ(prelighting.contrast.y, 0.25f);
    EXPECT_FLOAT_EQ(prelighting.contrast.z, 0.125f);
    // The member keeps its own spelling.
    const std::vector<std::string> display = MemberNames("display");
    EXPECT_NE(std::find(display.begin(), display.end(), "World Prelighting"), display.end());

    prelighting.contrast = contrast;
    Harness().WriteProjectFile(file, kept);
}

TEST_F(GamePWLevelTest, PrintSubtotaledUsageWritesTheTrackedBlocksGroupedBySite)
{
    MemTrack* track = MemTrack::Instance();
    constexpr std::uintptr_t kFirst = 0x7e57000;
    constexpr std::uintptr_t kSecond = kFirst + 64;
    ASSERT_TRUE(track->AddTrack(kFirst, 48, "crate.cpp", 7));
    ASSERT_TRUE(track->AddTrack(kSecond, 48, "crate.cpp", 7));
    const auto summaries = [] {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(Harness().ProjectDisk("")))
        {
            if (entry.path().filename().string().rfind("memsummary", 0) != 0)
                continue;
            std::ifstream file(entry.path());
            texts.emplace_back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        }
        return texts;
    };
    const size_t before = summaries().size();

    CurrentLevel()->SystemMessage("Print Subtotaled Usage", nullptr, nullptr);
    track->RemoveTrack(kFirst);
    track->RemoveTrack(kSecond);

    const std::vector<std::string> after = summaries();
    ASSERT_EQ(after.size(), before + 1);
    const bool grouped = std::any_of(after.begin(), after.end(), [](const std::string& text) {
        return text.find("crate.cpp;7;" + std::to_string(kFirst) + ";48;2\n") != std::string::npos;
    });
    EXPECT_TRUE(grouped);
}

// "Resume" in the pause menu hands the frames back to the level and the
// pad's rumble back to the game.
TEST_F(GamePWLevelTest, ResumingFromThePauseMenuTurnsTheRumbleBackOn)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    level->SystemMessage("lost focus", nullptr, nullptr);
    ASSERT_TRUE(level->IsPaused());
    EXPECT_FALSE(ForceFeedback::Instance()->IsActive());
    const auto menuShown = [] {
        const PWMenu* menu = PWMenu::Instance();
        return menu->GetMenuName() == "ingame_menu" && menu->GetMenu() != nullptr &&
               menu->GetMenu()->GetTransitionState() == kMenuShown;
    };
    ASSERT_TRUE(Harness().RunUntil(menuShown, 6, 0.5f));

    Harness().PressKey(platform::vk::kReturn);
    EXPECT_FALSE(level->IsPaused());
    EXPECT_TRUE(ForceFeedback::Instance()->IsActive());
    EXPECT_EQ(Harness().PendingState(), "");
}

// While paused the pause menu is drawn over the level in the HUD's place.
TEST_F(GamePWLevelTest, ThePauseMenuIsDrawnOverTheLevelWhilePaused)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    const auto draw = [level] {
        TimeInfo::Instance()->SetTotalTime(5.0f);
        for (int i = 0; i < 8; ++i)
            level->Render();
        return GrabPicture();
    };
    const Picture playing = draw();
    level->SystemMessage("lost focus", nullptr, nullptr);
    ASSERT_TRUE(level->IsPaused());
    const auto menuShown = [] {
        const PWMenu* menu = PWMenu::Instance();
        return menu->GetMenu() != nullptr && menu->GetMenu()->GetTransitionState() == kMenuShown;
    };
    ASSERT_TRUE(Harness().RunUntil(menuShown, 6, 0.5f));
    const Picture paused = draw();
    const std::vector<bool> changed = Changed(playing, paused);
    EXPECT_GT(std::count(changed.begin(), changed.end(), true), static_cast<long>(changed.size() / 20));
    // The menu's items narrow the text area to their boxes; what is written
    // after the menu (the debug menu, the on-screen messages) has the whole
    // window again.
    const Rect area = TextDisplay::Instance()->GetViewport();
    Camera* window = RwGraphics::Instance()->GetCamera();
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(area.x, 0.0f);
    EXPECT_FLOAT_EQ(area.y, 0.0f);
    EXPECT_FLOAT_EQ(area.width, window->GetWidth());
    EXPECT_FLOAT_EQ(area.height, window->GetHeight());
    level->Resume();
}

// The developer's fly camera listens to the mouse from the start: a drag
// with the left button turns it.
TEST_F(GamePWLevelTest, TheFreeCameraTurnsWithALeftDragOfTheMouse)
{
    GamePW* level = CurrentLevel();
    level->Resume();
    auto* camera = dynamic_cast<FreeCameraControl*>(level->GetCameraControl());
    ASSERT_NE(camera, nullptr);
    const float angleX = camera->GetAngleX();
    const float angleY = camera->GetAngleY();
    const float angleZ = camera->GetAngleZ();
    Harness().SetMouse(100, 100, 0);
    Harness().Step();
    Harness().SetMouse(100, 100, 1);
    Harness().Step();
    Harness().SetMouse(140, 100, 1);
    Harness().Step();
    Harness().SetMouse(140, 100, 0);
    Harness().Step();
    EXPECT_LT(camera->GetAngleY(), angleY);

    camera->SetAngles(angleX, angleY, angleZ);
    Harness().Step();
}

// The fonts' texture dictionary is built from the strips on the first start
// and written for the next, which reads it instead; it holds the atlas the
// fonts draw from. A strip that cannot be read is reported.
TEST_F(GamePWLevelTest, AFontSetWritesItsDictionaryOnceAndReportsAStripItCannotRead)
{
    const char* name = "probefonts.dict";
    const std::string written = std::string("<PP>\\misc\\") + name;
    FileSystem::Instance()->Remove(written);
    const std::vector<GamePW::FontFile> files = {{"debug.tga", {"probe"}}, {"nosuch.tga", {"probe missing"}}};
    std::vector<std::unique_ptr<Font>> fonts;
    RwTexDictionary* current = RwTexDictionaryGetCurrent();

    GamePW::LoadFontSet(name, "logged", files, fonts);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(TextDisplay::Instance()->FindFont("probe"), fonts[0].get());
    EXPECT_EQ(TextDisplay::Instance()->FindFont("probe missing"), fonts[1].get());
    // The first start has no dictionary to read, which is not worth a word.
    EXPECT_FALSE(Harness().LogContains(std::string("Could not read <PP>\\Misc\\") + name));
    EXPECT_TRUE(Harness().LogContains("the font <CP>\\misc\\fonts\\<TP>\\nosuch.tga could not be made\n"));
    EXPECT_EQ(RwTexDictionaryGetCurrent(), current);
    ASSERT_TRUE(FileSystem::Instance()->Exists(written));
    RwTexDictionary* dictionary = TextureManager::Instance()->ReadDictionary(written.c_str(), true);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(dictionary, "japan"), nullptr);
    TextureManager::Instance()->RemoveDictionary(dictionary);
    RwTexDictionarySetCurrent(current);

    const auto writes = [&written] {
        const std::string log = Harness().Log();
        const std::string line = "Texture Dictionary: Write to " + written + "\n";
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(writes(), 1);
    const int errors = Harness().Errors();
    const int dictionaries = TextureManager::Instance()->GetDictionaryCount();
    GamePW::LoadFontSet(name, "logged", {{"debug.tga", {"probe"}}}, fonts);
    // The one read, and no new one built beside it.
    EXPECT_EQ(TextureManager::Instance()->GetDictionaryCount(), dictionaries + 1);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(Harness().Errors(), errors);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), current);
    // The text display forgets the fonts before they go.
    TextDisplay::Instance()->AddFont("probe", nullptr);
    TextDisplay::Instance()->AddFont("probe missing", nullptr);
}

// A picture file becomes a texture of the current dictionary, named after
// the file without its extension and holding the picture; one that is not
// there gives none, and says so.
TEST_F(GamePWLevelTest, APictureFileBecomesANamedTextureOfTheCurrentDictionary)
{
    const RwRGBA red{255, 0, 0, 255};
    const RwRGBA blue{0, 0, 255, 255};
    Harness().WriteProjectImage("probe/strip.tga", 4, 2, [&](int x, int) { return x < 2 ? red : blue; });
    RwTexDictionary* current = RwTexDictionaryGetCurrent();
    RwTexDictionary* dictionary = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dictionary);

    RwTexture* texture = GamePW::LoadTextureFile("<PP>\\probe\\", "strip.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name, "strip");
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dictionary, "strip"), texture);
    RwRaster* raster = RwTextureGetRaster(texture);
    ASSERT_NE(raster, nullptr);
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    ASSERT_NE(pixels, nullptr);
    // Stored B, G, R, A: the first pixel red, the last of the row blue.
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[3 * 4], 255);
    EXPECT_EQ(pixels[3 * 4 + 2], 0);
    RwRasterUnlock(raster);

    EXPECT_EQ(GamePW::LoadTextureFile("<PP>\\probe\\", "missing.tga"), nullptr);
    EXPECT_TRUE(Harness().LogContains("could not load file: <PP>\\probe\\ missing.tga\n"));
    RwTexDictionarySetCurrent(current);
    RwTexDictionaryDestroy(dictionary);
}

TEST_F(GamePWLevelTest, ExitLeavesNoShortcutCastMapperOrPicker)
{
    GamePW* level = CurrentLevel();
    constexpr int kObjectSettingsAction = 28;
    const int f1 = platform::vk::kF1;
    // F1 is the level mapper's; no other mapper knows the action.
    Harness().KeyDown(f1);
    Harness().Step();
    EXPECT_EQ(InputController::Instance()->GetValue(kObjectSettingsAction, -1), 1.0f);
    EXPECT_TRUE(level->GetObjectsBrowser()->IsShown());
    Harness().KeyUp(f1);
    Harness().Step();

    // Left from its pause menu, with the pad's rumble off.
    level->Resume();
    level->SystemMessage("lost focus", nullptr, nullptr);
    ASSERT_NE(PWMenu::Instance()->GetMenu(), nullptr);
    ASSERT_FALSE(ForceFeedback::Instance()->IsActive());
    ASSERT_NE(Hud::Instance()->GetLight(), nullptr);
    TextureManager* textures = TextureManager::Instance();
    ASSERT_GT(textures->GetDictionaryCount(), 0);
    ASSERT_NE(TextDisplay::Instance()->FindFont("debug"), nullptr);
    // One byte the level took and never gave back.
    constexpr std::uintptr_t kLeak = 0x1eac0;
    ASSERT_TRUE(MemTrack::Instance()->AddTrack(kLeak, 1, "crate.cpp", 9));
    platform::ClearRecordedMessageBoxes();
    const int errors = Harness().Errors();
    ASSERT_TRUE(level->Exit());
    MemTrack::Instance()->RemoveTrack(kLeak);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "!!! Memory leaks in Game !!!\n1 bytes not freed\n");
    EXPECT_EQ(Harness().Errors(), errors);
    EXPECT_FALSE(level->IsLoaded());
    // What outlives the level is handed back as the next state expects it:
    // the rumble on, the pause menu and the HUD's camera and light gone, and
    // the engine's objects no longer named after the level's casts.
    EXPECT_TRUE(ForceFeedback::Instance()->IsActive());
    EXPECT_FALSE(PWMenu::Instance()->IsInitialised());
    EXPECT_EQ(PWMenu::Instance()->GetMenu(), nullptr);
    EXPECT_EQ(Hud::Instance()->GetLight(), nullptr);
    EXPECT_EQ(Hud::Instance()->GetCamera(), nullptr);
    EXPECT_EQ(GameSettings::Instance()->GetName(), nullptr);
    EXPECT_EQ(RemoteEditor::Instance()->GetName(), nullptr);
    // The level's textures and fonts go with it, and no name of the text
    // display still points at a font; its message ids go too.
    EXPECT_EQ(textures->GetDictionaryCount(), 0);
    EXPECT_EQ(TextDisplay::Instance()->FindFont("debug"), nullptr);
    EXPECT_EQ(TextDisplay::Instance()->FindFont("hud"), nullptr);
    EXPECT_FALSE(MessageServer::Instance()->IsCreated());
    // The menu models' light system let go of the level's world.
    EXPECT_FALSE(MenuClump::IsSystemRunning());
    // Nothing the state still answers points at what went with the level.
    EXPECT_EQ(level->GetWorld(), nullptr);
    EXPECT_EQ(RwGraphics::Instance()->GetWorld(), nullptr);
    EXPECT_EQ(level->GetFog(), nullptr);
    EXPECT_EQ(level->GetSkydome(), nullptr);
    EXPECT_EQ(level->GetCameraControl(), nullptr);
    EXPECT_TRUE(level->GetGameElements().empty());
    EXPECT_EQ(level->GetFontCount(), 0);
    EXPECT_EQ(Shortcut("<LP>"), "<none>");
    EXPECT_EQ(Shortcut("<CLP>"), "<none>");
    EXPECT_EQ(Shortcut("<ELP>"), "<none>");
    EXPECT_EQ(CastManager::Instance()->GetCastCount(), 0);
    EXPECT_FALSE(PositionEditor::HasRayPicker());
    EXPECT_EQ(level->GetObjectsBrowser(), nullptr);

    Harness().KeyDown(f1);
    Harness().Step();
    EXPECT_EQ(InputController::Instance()->GetValue(kObjectSettingsAction, -1), 0.0f);
    Harness().KeyUp(f1);
    // The handheld screens' mapper, stood aside during the level, answers again.
    Harness().SetStylus(512, 384, true);
    Harness().Step();
    EXPECT_EQ(Input::GetValue(NDSInputMapperPW::kTouching), 1.0f);
    Harness().SetStylus(512, 384, false);
    Harness().Step();
    // A frame after the end draws nothing and fails nothing.
    EXPECT_FALSE(level->Update(ScreenHarness::kStep));
    EXPECT_FALSE(level->Render());
    EXPECT_EQ(Harness().Errors(), errors);
}

std::string ParticleBlock(const char* name, int group)
{
    return std::string("# ------------------------------------------------ ") + name +
           "\nDYNAMIC OBJECT START\nclass type: \"class GeParticleSystem\"\n[GeParticleSystem] \"" + name +
           "\"\n{\n    [GameElement] \"" + name + "\"\n    {\n        \"group\" " + std::to_string(group) +
           "\n    }\n\n    \"Base Position\" 1.000000 2.000000 3.000000\n}\n\n";
}

std::string FogBlock(float density)
{
    return "OBJECT START\nclass type: \"class Fog\"\n[Fog] \"Fog\"\n{\n    \"density\" " + std::to_string(density) +
           "\n}\n";
}

// A level started from the menu (level 7, whatever the configuration says) in
// edit mode, on a temporary game root that holds only the settings files the
// tests lay out: which folder each comes from shows in the values.
class GamePWEditModeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScreenHarness::Options options;
        options.configLines = {"TextureSet pc",    "level 3",          "editMode 1",        "platform edit",
                               "fastLoading 1",    "selfRunningLog 1", "OnScreenMessages 1", "renderEverything 0"};
        s_harness = std::make_unique<ScreenHarness>(options);
        WriteFixture("data/edit/level07/settings/display/display.txt", FogBlock(0.25f));
        WriteFixture("data/pc/level07/settings/display/display.txt", FogBlock(0.75f));
        WriteFixture("data/edit/level07/settings/objects/levelsfx.txt", ParticleBlock("FromEditorFolder", 1));
        WriteFixture("data/common/level07/settings/level/levelsfx.txt", ParticleBlock("FromCommonFolder", 2));
        WriteFixture("data/common/level07/settings/objects/objects.txt", ParticleBlock("Stray", 3));
        WriteFixture("data/common/level07/settings/level/level.txt", ParticleBlock("FromLevelFile", 5));
        WriteFixture("data/common/level07/settings/level/levelai.txt", ParticleBlock("FromLevelAiFile", 6));
        WriteFixture("data/pc/level07/pc/anisotropic.txt", "# textures\nab\n\nGrass\n");
        // The game's fonts, for the text the level writes on the picture.
        std::error_code copied;
        std::filesystem::create_directories(s_harness->Disk("data/common/misc"), copied);
        std::filesystem::copy(std::filesystem::path(PW_GAME_ROOT) / "data/common/misc",
                              s_harness->Disk("data/common/misc"), std::filesystem::copy_options::recursive, copied);
        // The level's particle systems come only from the level pack.
        const std::string text = ParticleBlock("Embers", 4);
        std::string error;
        s_packed = WritePackArchive({{"data\\pc\\level07\\settings\\objects\\levelparticles.txt",
                                      std::vector<unsigned char>(text.begin(), text.end())}},
                                    s_harness->Disk("data/pc/level07/level07.dat"), error);
        // The global settings files of a packed build: each only in the
        // settings pack, each making an element named after it.
        std::vector<PackSource> settings;
        for (const auto& [file, element] : kPackedSettings)
        {
            const std::string block = ParticleBlock(element, 8);
            settings.push_back({file, std::vector<unsigned char>(block.begin(), block.end())});
        }
        const std::string platform = "OBJECT START\nclass type: \"class MotionBlur\"\n[MotionBlur] \"MotionBlur\"\n"
                                     "{\n    \"normalFactor\" 0.400000\n}\n";
        settings.push_back({"data\\pc\\settings\\platform.txt", {platform.begin(), platform.end()}});
        s_packed = s_packed && Pack("data/pc/settings/settings.dat", settings);
        for (const char* pack : {"data/pc/sfx/sfx.dat", "data/pc/hud/hud.dat", "data/pc/items/items.dat"})
            s_packed = s_packed && Pack(pack, {{"data\\pc\\readme.txt", {'p', 'w'}}});

        GameParameters* parameters = GameParameters::Instance();
        parameters->useConfiguredLevel = false;
        parameters->currentLevel = 7;
        s_started = s_harness->Start("GamePW");
        // Read while loading only; without the folder the saves below find
        // only the settings folders the files above made.
        std::filesystem::remove_all(s_harness->Disk("data/pc/settings"));
    }

    static bool Pack(const std::string& relative, std::vector<PackSource> entries)
    {
        std::filesystem::create_directories(std::filesystem::path(s_harness->Disk(relative)).parent_path());
        std::string error;
        return WritePackArchive(std::move(entries), s_harness->Disk(relative), error);
    }

    // The settings pack's files and the element each makes.
    static constexpr std::pair<const char*, const char*> kPackedSettings[] = {
        {"data\\common\\settings\\global\\tracks.txt", "FromTracks"},
        {"data\\common\\settings\\global\\hud.txt", "FromHud"},
        {"data\\common\\settings\\global\\sfx.txt", "FromSfx"},
        {"data\\common\\settings\\global\\aiglobal.txt", "FromAiGlobal"},
        {"data\\pc\\settings\\global\\forceFeedback.txt", "FromForceFeedback"},
    };

    static void TearDownTestSuite()
    {
        s_harness.reset();
        GameParameters::DestroyInstance();
        MotionBlur::DestroyInstance();
    }

    static void WriteFixture(const std::string& relative, const std::string& content)
    {
        const std::filesystem::path path = s_harness->Disk(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_packed);
        ASSERT_TRUE(s_started) << "the level did not start";
        ASSERT_NE(CurrentLevel(), nullptr);
        platform::ClearRecordedMessageBoxes();
    }

    static GameElement* Element(const char* name)
    {
        const int find = MessageServer::Instance()->GetMessageId(GameElement::kFindMessageName);
        return static_cast<GameElement*>(CurrentLevel()->HandleMessage(find, const_cast<char*>(name)));
    }

    static inline std::unique_ptr<ScreenHarness> s_harness;
    static inline bool s_started = false;
    static inline bool s_packed = false;
};

TEST_F(GamePWEditModeTest, TheMenusLevelAndTheEditorsFoldersAreUsed)
{
    GamePW* level = CurrentLevel();
    EXPECT_EQ(level->GetLevelNumber(), 7);
    EXPECT_EQ(Shortcut("<LP>"), "data\\pc\\level07\\");
    EXPECT_EQ(Shortcut("<CLP>"), "data\\common\\level07");
    EXPECT_EQ(Shortcut("<ELP>"), "data\\edit\\level07\\");
    const std::string log = s_harness->Log();
    EXPECT_NE(log.find("This is track 7\n"), std::string::npos);
    EXPECT_NE(log.find("Calling FileSystem::AddDataFile: <LP>\\level07.dat"), std::string::npos);
    // Mounted for the loading only.
    for (const auto& pack : FileSystem::Instance()->GetDataFiles())
        EXPECT_EQ(pack->path.find("level07.dat"), std::string::npos) << pack->path;

    // The display settings of the editor's folder, not the level's.
    const std::string saved = s_harness->Disk("fog.txt");
    LevelSettings::Copy(saved, level->GetFog(), "Fog");
    std::ifstream fog(saved);
    const std::string fogText((std::istreambuf_iterator<char>(fog)), std::istreambuf_iterator<char>());
    EXPECT_NE(fogText.find("\"density\" 0.250000"), std::string::npos) << fogText;

    // Dynamic blocks: created in their own cast and given their values in the
    // same pass; those in the common folder's level files and in objects.txt
    // land in the particles' cast, in the order the files are read.
    EXPECT_EQ(MemberNames("levelparticles"),
              (std::vector<std::string>{"FromLevelFile", "FromLevelAiFile", "FromHud", "FromSfx", "FromAiGlobal",
                                        "FromForceFeedback", "FromEditorFolder", "Stray", "Embers"}));
    EXPECT_TRUE(MemberNames("levelsfx").empty());
    EXPECT_EQ(Element("FromCommonFolder"), nullptr);
    ASSERT_NE(Element("Embers"), nullptr);
    EXPECT_EQ(Element("Embers")->GetGroup(), 4);
    EXPECT_FLOAT_EQ(Element("Embers")->GetPosition()->y, 2.0f);
    // Created, but the objects cast has no member of that name to take the block.
    EXPECT_EQ(Element("Stray")->GetGroup(), 0);
    EXPECT_NE(log.find("LoadSettings: Object Stray not found\n"), std::string::npos);
    EXPECT_TRUE(level->AreOnScreenMessagesOn());

    // Fast loading writes the level's dictionaries for the next start.
    EXPECT_TRUE(std::filesystem::exists(s_harness->Disk("data/pc/level07/textures.dict")));
    // It is a dictionary (this level's world has no textures to put in it),
    // not an empty file that would stand for one on every later start.
    RwTexDictionary* current = RwTexDictionaryGetCurrent();
    RwTexDictionary* written = TextureManager::Instance()->ReadDictionary("<LP>\\textures.dict", true);
    EXPECT_NE(written, nullptr) << log;
    TextureManager::Instance()->RemoveDictionary(written);
    RwTexDictionarySetCurrent(current);
    EXPECT_TRUE(std::filesystem::exists(s_harness->Disk("data/pc/level07/items.dict")));
    EXPECT_NE(log.find("Texture Dictionary: Write to <LP>\\items.dict\n"), std::string::npos);
}

// A packed build keeps the global settings files in the settings pack: each
// is read from there while the level loads (the tracks' file before the
// level's casts exist), and every pack opened for the loading is let go once
// the level is in.
TEST_F(GamePWEditModeTest, TheGlobalSettingsComeFromTheSettingsPackAndTheLoadingPacksAreLetGo)
{
    for (const auto& [file, element] : kPackedSettings)
        EXPECT_NE(Element(element), nullptr) << file;
    // The platform's file sets the motion blur.
    EXPECT_FLOAT_EQ(MotionBlur::Instance()->normalFactor, 0.4f);
    for (const auto& pack : FileSystem::Instance()->GetDataFiles())
    {
        for (const char* loading : {"settings.dat", "sfx.dat", "hud.dat", "items.dat", "level07.dat"})
            EXPECT_EQ(pack->path.find(loading), std::string::npos) << pack->path;
    }
}

// With "OnScreenMessages" on, the debug HUD text is written from the top left
// of the picture, each line one line height below the last; an empty line
// keeps its place. The text display's style is left as it was found.
TEST_F(GamePWEditModeTest, OnScreenMessagesWriteTheHudTextLineUnderLineFromTheTopLeft)
{
    GamePW* level = CurrentLevel();
    ASSERT_TRUE(level->AreOnScreenMessagesOn());
    TimeInfo::Instance()->SetTotalTime(5.0f);
    TextDisplay* text = TextDisplay::Instance();
    const int depth = text->GetStyleDepth();
    const auto draw = [level](const char* hudText) { return PictureWithHudText(level, hudText); };
    const Picture plain = draw("");
    ASSERT_FALSE(plain.pixels.empty());
    const TextStyle style = text->GetStyle();
    // The first changed row and column of each picture against the plain one.
    struct Ink
    {
        int top = -1;
        int left = -1;
        int count = 0;
    };
    const auto inkOf = [&plain](const std::vector<bool>& changed) {
        Ink ink;
        for (int y = 0; y < plain.height; ++y)
        {
            for (int x = 0; x < plain.width; ++x)
            {
                if (!changed[static_cast<size_t>(y * plain.width + x)])
                    continue;
                ink.top = ink.top < 0 ? y : ink.top;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ++ink.count;
            }
        }
        return ink;
    };
    const std::vector<bool> first = Changed(plain, draw("WWWW"));
    const std::vector<bool> second = Changed(plain, draw("\nWWWW"));
    const std::vector<bool> third = Changed(plain, draw("\n\nWWWW"));
    const Ink one = inkOf(first);
    const Ink two = inkOf(second);
    const Ink three = inkOf(third);
    ASSERT_GT(one.count, 20);
    EXPECT_LT(one.top, plain.height / 4);
    EXPECT_LT(one.left, plain.width / 4);
    EXPECT_GT(two.top, one.top + 4);
    EXPECT_EQ(three.top - two.top, two.top - one.top);
    EXPECT_EQ(one.left, three.left);
    EXPECT_EQ(one.count, three.count);

    // Two lines with an empty one between: the first and third, each where
    // it stands alone, and nothing else.
    const std::vector<bool> both = Changed(plain, draw("WWWW\n\nWWWW"));
    int strays = 0;
    for (size_t i = 0; i < both.size(); ++i)
        strays += both[i] != (first[i] || third[i]) ? 1 : 0;
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(text->GetStyleDepth(), depth);
    EXPECT_EQ(text->GetStyle().font, style.font);
    EXPECT_FLOAT_EQ(text->GetStyle().scaleX, style.scaleX);
    EXPECT_FLOAT_EQ(text->GetStyle().scaleY, style.scaleY);
}

TEST_F(GamePWEditModeTest, AnisotropyGoesToTheTexturesTheLevelListsWhateverTheirCase)
{
    RwTexDictionary* dictionary = RwTexDictionaryCreate();
    RwTexture* listed = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RwTextureSetName(listed, "GRASS");
    RwTexture* other = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RwTextureSetName(other, "ab");
    RwTexDictionaryAddTexture(dictionary, listed);
    RwTexDictionaryAddTexture(dictionary, other);

    CurrentLevel()->SetAnisotropicFiltering(dictionary);

    EXPECT_EQ(RpAnisotTextureGetMaxAnisotropy(listed), RpAnisotGetMaxSupportedMaxAnisotropy());
    EXPECT_EQ(RpAnisotTextureGetMaxAnisotropy(other), 1);
    const std::string log = s_harness->Log();
    EXPECT_NE(log.find("  found in file: Grass\n"), std::string::npos);
    EXPECT_NE(log.find("  skipped ab\n"), std::string::npos);
    RwTexDictionaryDestroy(dictionary);
}

TEST_F(GamePWEditModeTest, AnAnisotropyListThatNamesNothingSkipsEveryTextureAndAMissingOneTouchesNone)
{
    struct Case
    {
        const char* list;  // null: no list file
        const char* texture;
        bool skipped;
    };
    const Case cases[] = {{"# nothing here\nab\n\n", "Lonely", true}, {nullptr, "Unlisted", false}};
    const std::string listPath = "data/pc/level07/pc/anisotropic.txt";
    for (const Case& c : cases)
    {
        if (c.list != nullptr)
            WriteFixture(listPath, c.list);
        else
            std::filesystem::remove(s_harness->Disk(listPath));
        RwTexDictionary* dictionary = RwTexDictionaryCreate();
        RwTexture* texture = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(texture, c.texture);
        RwTexDictionaryAddTexture(dictionary, texture);

        CurrentLevel()->SetAnisotropicFiltering(dictionary);

        EXPECT_EQ(RpAnisotTextureGetMaxAnisotropy(texture), 1) << c.texture;
        std::string name = c.texture;
        String::MakeLower(name);
        EXPECT_EQ(s_harness->Log().find("  skipped " + name + "\n") != std::string::npos, c.skipped) << c.texture;
        RwTexDictionaryDestroy(dictionary);
    }
    EXPECT_NE(s_harness->Log().find("File anisotropic.txt not found!\n"), std::string::npos);
}

TEST_F(GamePWEditModeTest, SaveSettingsListsWhatWasWrittenOrWarnsThatNothingWas)
{
    GamePW* level = CurrentLevel();
    std::filesystem::create_directories(s_harness->Disk("data/pc/level07/settings/objects"));
    level->SystemMessage("save settings", nullptr, nullptr);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    // Only the folders the fixture made exist on this root; the list keeps the
    // editor's order.
    const std::string saved =
        "    display.txt\n    objects.txt\n    levelparticles.txt\n    level.txt\n    levelai.txt\n    levelsfx.txt\n";
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "Settings saved:\n\n" + saved);
    EXPECT_EQ(level->GetSavedFiles(), saved);
    // The elements the files made are written back as dynamic blocks, in the
    // particles' file; the objects' cast has none.
    std::ifstream particles(s_harness->Disk("data/pc/level07/settings/objects/levelparticles.txt"));
    const std::string text((std::istreambuf_iterator<char>(particles)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DYNAMIC OBJECT START\nclass type: \"class GeParticleSystem\"\n[GeParticleSystem] \"Embers\""),
              std::string::npos);
    std::ifstream objects(s_harness->Disk("data/edit/level07/settings/objects/objects.txt"));
    EXPECT_EQ(objects.peek(), std::ifstream::traits_type::eof());

    for (const char* folder : {"data/edit", "data/pc/level07", "data/common/level07"})
        std::filesystem::remove_all(s_harness->Disk(folder));
    platform::ClearRecordedMessageBoxes();
    level->SystemMessage("save settings", nullptr, nullptr);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "*********** WARNING ***********\n\nNO SETTINGS SAVED\n\n");
    EXPECT_EQ(level->GetSavedFiles(), "");
}

// This root has no level geometry: the level plays on in an empty world,
// and says why.
TEST_F(GamePWEditModeTest, ALevelWithoutItsWorldFileRunsInAnEmptyWorld)
{
    GamePW* level = CurrentLevel();
    ASSERT_NE(level->GetWorld(), nullptr);
    EXPECT_NE(level->GetWorld()->GetRpWorld(), nullptr);
    EXPECT_TRUE(s_harness->LogContains("GamePW::LoadWorld: no level world in data\\pc\\level07"));
}

// "renderEverything" is a switch like any other: written as 0 it is off.
TEST_F(GamePWEditModeTest, RenderEverythingSetToZeroKeepsTheVisibilityCulling)
{
    EXPECT_FALSE(WorldPVS::Instance()->GetRenderEverything());
}

// A self-running build notes where each level ended; staying keeps the level.
TEST_F(GamePWEditModeTest, EndingTheLevelNotesItsNumberInTheSelfRunningLog)
{
    const std::string path = s_harness->Disk(MainProgram::SelfRunningLogName());
    std::filesystem::remove(path);
    CurrentLevel()->EndLevel(true);
    std::ifstream log(path);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "End of Level 7;\n");
    EXPECT_EQ(s_harness->PendingState(), "");
}

TEST(GamePWFoldersTest, TheEditorsPlatformFolderIsAPlainNameOrTheDefault)
{
    struct Case
    {
        const char* configured;
        const char* folder;
    };
    const Case cases[] = {
        {"pc", "pc"},          {"edit", "edit"},     {"..\\..\\home", "pc"}, {"..", "pc"},
        {"a/b", "pc"},         {"C:", "pc"},         {"", "pc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GamePW::EditorPlatformFolder(c.configured), c.folder) << c.configured;
}

TEST(GamePWFoldersTest, TheLanguageFolderFollowsTheLanguageAndIsEnglishOutsideTheList)
{
    struct Case
    {
        int language;
        const char* folder;
    };
    const Case cases[] = {
        {-1, "english"}, {0, "english"}, {1, "german"}, {2, "french"}, {3, "spanish"}, {4, "italian"}, {5, "english"},
    };
    GameParameters* parameters = GameParameters::Instance();
    const int language = parameters->language;
    for (const Case& c : cases)
    {
        parameters->language = c.language;
        EXPECT_STREQ(GamePW::LanguageFolderName(), c.folder) << c.language;
    }
    parameters->language = language;
}

TEST(GamePWFoldersTest, AnisotropyListSkipsCommentsAndShortLinesAndLowersTheRest)
{
    TempFolder folder;
    FileSystem::DestroyInstance();
    folder.Write("anisotropic.txt", "# road textures\r\nab\n\nGrass\nROAD_01\r\n#Sky\nx\nSky\n");
    EXPECT_EQ(GamePW::ReadAnisotropicList(folder.Engine("anisotropic.txt").c_str()),
              (std::vector<std::string>{"grass", "road_01", "sky"}));
    EXPECT_TRUE(GamePW::ReadAnisotropicList(folder.Engine("missing.txt").c_str()).empty());
    FileSystem::DestroyInstance();
}
}
