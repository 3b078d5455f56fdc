/*
 * Loads layer lists from XML text into a ParallaxView and checks what it keeps, how its scroll
 * position chases a target and which layers each render call draws. Draws are matched to layers by
 * their texture's raster in the recorded output. The last test needs no fixture, since the mapping
 * between screen and world is made of static functions.
 */
#include "tests/framework/GuiTestSupport.h"

#include "core/XmlParser.h"
#include "framework/gui/ParallaxLayer.h"
#include "states/base/ParallaxView.h"

#include <cmath>

namespace
{
class ParallaxViewTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        m_back = m_pictures->WriteSolid("Parallax/back.bmp", 64, 32);
        m_middle = m_pictures->WriteSolid("Parallax/middle.bmp", 64, 32);
        m_front = m_pictures->WriteSolid("Parallax/front.bmp", 64, 32);
    }

    void TearDown() override
    {
        // The view goes first, so its layers give back their textures while what the base fixture
        // set up still exists.
        m_view.reset();
        GuiRecordingTest::TearDown();
    }

    // The three layers differ in which attributes they leave out: the middle one has neither y nor
    // z, to show the defaults. The XML tree is gone when this returns, so the view must have taken
    // over what it needs. A failed assertion here leaves only this helper, not the calling test.
    void LoadThreeLayers()
    {
        const std::string xml = "<Root><Layers><L texture=\"" + m_back + "\" y=\"10\" z=\"8000\" scrollSpeed=\"0\"/>" +
                                "<L texture=\"" + m_middle + "\" transparent=\"true\" scrollSpeed=\"0.5\"/>" +
                                "<L texture=\"" + m_front + "\" y=\"700\" z=\"50\" scrollSpeed=\"2\"/></Layers></Root>";
        std::unique_ptr<XmlNode> root = m_parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        ASSERT_NE(root, nullptr);
        m_view->LoadLayers(root->FindChild("Layers"));
    }

    // How many quads came from each layer's picture.
    int DrawsOf(int layer) const
    {
        int count = 0;
        for (const auto* draw : Draws2D())
        {
            // The layer must have a texture, or this dereferences null. The test with a missing
            // picture therefore checks for an empty record instead.
            if (draw->states.TextureRaster() == m_view->GetLayer(layer).GetTexture()->GetRaster())
                ++count;
        }
        return count;
    }

    std::string m_back;
    std::string m_middle;
    std::string m_front;
    XmlParser m_parser;
    std::unique_ptr<ParallaxView> m_view = std::make_unique<ParallaxView>();
};
}

TEST_F(ParallaxViewTest, ReadsTheLayersBackToFront)
{
    LoadThreeLayers();
    ASSERT_EQ(m_view->GetLayerCount(), 3);
    EXPECT_EQ(m_view->GetLayer(0).y, 10);
    EXPECT_EQ(m_view->GetLayer(0).depth, 8000);
    EXPECT_FLOAT_EQ(m_view->GetLayer(0).scrollSpeed, 0.0f);
    // Without the attributes a layer starts at y 0 and depth 8192.
    EXPECT_EQ(m_view->GetLayer(1).y, 0);
    EXPECT_EQ(m_view->GetLayer(1).depth, 8192);
    EXPECT_FLOAT_EQ(m_view->GetLayer(1).scrollSpeed, 0.5f);
    EXPECT_EQ(m_view->GetLayer(2).depth, 50);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m_view->GetLayer(i).GetTexture(), nullptr) << i;

    m_backend->ClearRecord();
    // The last layer of the list is the front one and all before it are back layers, so something
    // can be drawn between the two calls.
    m_view->RenderBackLayers();
    EXPECT_GT(DrawsOf(0), 0);
    EXPECT_GT(DrawsOf(1), 0);
    EXPECT_EQ(DrawsOf(2), 0);
    m_backend->ClearRecord();
    m_view->RenderFrontLayer();
    EXPECT_EQ(DrawsOf(0), 0);
    EXPECT_GT(DrawsOf(2), 0);

    const size_t textures = TextureManager::Instance()->GetTextures().size();
    // A null node empties the view. Its three textures leave the manager, and this does not count
    // as an error.
    m_view->LoadLayers(nullptr);
    EXPECT_EQ(m_view->GetLayerCount(), 0);
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), textures - 3);
    EXPECT_EQ(m_log.Errors(), 0);
}

TEST_F(ParallaxViewTest, TheSpringPullsBackFirstThenFollows)
{
    LoadThreeLayers();
    // (0 - 100) x 0.2 + 100 x 5 x 0.016 = -12: away from the target.
    EXPECT_FLOAT_EQ(m_view->UpdateScroll(0.016f, 100.0f), 112.0f);
    EXPECT_FLOAT_EQ(m_view->GetScrollPos(), -12.0f);
    EXPECT_FLOAT_EQ(m_view->GetLastDiff(), 100.0f);
    EXPECT_FLOAT_EQ(m_view->GetLayer(1).GetOffset(), 0.0f); // a negative offset is 0
    // The spring term is the last distance minus the current one. (100 - 112) x 0.2 + 112 x 5 x
    // 0.016 = 6.56 moves the view from -12 to -5.44, which leaves 105.44.
    EXPECT_NEAR(m_view->UpdateScroll(0.016f, 100.0f), 100.0f + 5.44f, 1e-3f);
    for (int i = 0; i < 98; ++i)
        m_view->UpdateScroll(0.016f, 100.0f);
    EXPECT_NEAR(m_view->GetScrollPos(), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(m_view->GetLayer(0).GetOffset(), 0.0f);
    EXPECT_FLOAT_EQ(m_view->GetLayer(1).GetOffset(), m_view->GetScrollPos() * 0.5f);
    EXPECT_FLOAT_EQ(m_view->GetLayer(2).GetOffset(), m_view->GetScrollPos() * 2.0f);

    // A target where the view stands leaves everything as it is.
    const float position = m_view->GetScrollPos();
    const float lastDiff = m_view->GetLastDiff();
    // With no distance to cover the call returns early in effect: even the remembered last
    // distance is kept and not set to 0.
    EXPECT_EQ(m_view->UpdateScroll(0.016f, position), 0.0f);
    EXPECT_EQ(m_view->GetScrollPos(), position);
    EXPECT_EQ(m_view->GetLastDiff(), lastDiff);
}

TEST_F(ParallaxViewTest, MissingPicturesAndLongListsAreLogged)
{
    std::string xml = "<Root><Layers>";
    // 66 good layers and a missing one make 67. Only 64 are read, so the bad picture at the end is
    // never reached and the log names just the count.
    for (int i = 0; i < ParallaxView::kMaxLayers + 2; ++i)
        xml += "<L texture=\"" + m_back + "\"/>";
    xml += "<L texture=\"nowhere.bmp\"/></Layers></Root>";
    std::unique_ptr<XmlNode> root = m_parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
    m_view->LoadLayers(root->FindChild("Layers"));
    EXPECT_EQ(m_view->GetLayerCount(), ParallaxView::kMaxLayers);
    EXPECT_TRUE(m_log.Contains("67 layers, only the first 64 are read"));

    const std::string missing = "<Root><Layers><L texture=\"nowhere.bmp\"/></Layers></Root>";
    root = m_parser.ParseText(missing.c_str(), static_cast<int>(missing.size()));
    // Loading again replaces the 64 layers. A layer whose picture fails to load still takes its
    // place in the list, with a null texture, and draws nothing.
    m_view->LoadLayers(root->FindChild("Layers"));
    ASSERT_EQ(m_view->GetLayerCount(), 1);
    EXPECT_EQ(m_view->GetLayer(0).GetTexture(), nullptr);
    EXPECT_TRUE(m_log.Contains("the picture 'nowhere.bmp' of layer 0 could not be loaded"));
    m_backend->ClearRecord();
    m_view->RenderFrontLayer();
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(ParallaxViewTest, LayersBeyondAnyScreenAreCutAndLogged)
{
    // The first two layers take the extremes of an int and nearly those of a float, in both
    // directions. The third has exactly the highest speed allowed and must pass uncut.
    const std::string xml = "<Root><Layers><L texture=\"" + m_back + "\" y=\"2147483647\" scrollSpeed=\"3e38\"/>" +
                            "<L texture=\"" + m_front + "\" y=\"-2147483648\" scrollSpeed=\"-1e30\"/>" + "<L texture=\"" +
                            m_middle + "\" y=\"700\" scrollSpeed=\"1000\"/></Layers></Root>";
    std::unique_ptr<XmlNode> root = m_parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
    m_view->LoadLayers(root->FindChild("Layers"));
    ASSERT_EQ(m_view->GetLayerCount(), 3);
    EXPECT_EQ(m_view->GetLayer(0).y, ParallaxView::kMaxLayerTop);
    EXPECT_FLOAT_EQ(m_view->GetLayer(0).scrollSpeed, ParallaxView::kMaxScrollSpeed);
    EXPECT_EQ(m_view->GetLayer(1).y, -ParallaxView::kMaxLayerTop);
    EXPECT_FLOAT_EQ(m_view->GetLayer(1).scrollSpeed, -ParallaxView::kMaxScrollSpeed);
    EXPECT_EQ(m_view->GetLayer(2).y, 700);
    // One error for each layer that was cut, although both its y and its speed were out of range.
    EXPECT_EQ(m_log.Errors(), 2) << m_log.Text();
    EXPECT_TRUE(m_log.Contains("layer 0 (y 2147483647, scrollSpeed 3e+38) lies beyond any screen; it is cut to y "
                               "100000, scrollSpeed 1000"));

    // Far along a course the fast layer's offset stays a place on its strip.
    for (int i = 0; i < 5; ++i)
        m_view->UpdateScroll(1.0f / 30.0f, 40000.0f);
    ASSERT_GT(m_view->GetScrollPos(), 1000.0f);
    // A scroll position above 1000 times a speed of 1000 gives an offset of more than a million.
    // The start texel must still wrap into the picture's 64 columns, 0 to 63.
    const int texel = m_view->GetLayer(0).GetStartTexel();
    EXPECT_GE(texel, 0);
    EXPECT_LT(texel, 64);
    m_backend->ClearRecord();
    m_view->RenderBackLayers();
    EXPECT_GT(DrawsOf(0), 0);
}

TEST(ParallaxViewProjectionTest, ScreenAndPlaneMapBothWays)
{
    const float k = ParallaxView::PlaneScale();
    EXPECT_NEAR(k, 0.03308f, 1e-5f);
    const Vector3 centre = ParallaxView::ScreenToWorld(512, 384, true);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    // With false the values are taken as plain distances: they are scaled and y is flipped, but
    // the screen centre is not subtracted.
    const Vector3 corner = ParallaxView::ScreenToWorld(100, 200, false);
    EXPECT_FLOAT_EQ(corner.x, 100.0f * k);
    EXPECT_FLOAT_EQ(corner.y, -200.0f * k);

    const int points[][2] = {{0, 0}, {512, 384}, {1000, 700}, {300, 650}};
    for (const auto& p : points)
    {
        const Vector3 world = ParallaxView::ScreenToWorld(p[0], p[1], true);
        int screen[2];
        ParallaxView::WorldToScreen(screen, world.x, world.y, 0.0f);
        // Screen points are whole numbers, so the way there and back may be off by one.
        EXPECT_NEAR(screen[0], p[0], 1) << p[0];
        EXPECT_NEAR(screen[1], p[1], 1) << p[1];
    }
    // Twice as far away: half as far from the centre.
    int far[2];
    // The eye is 22 in front of the plane, so at depth 22 the distance is 44 and the scale 22 /
    // 44. The 200 pixels from the centre shrink to 100: 512 + 100 = 612.
    ParallaxView::WorldToScreen(far, 200.0f * k, 0.0f, 22.0f);
    EXPECT_NEAR(far[0], 612, 1);
    int inPlane[2];
    // At depth -22 the point lies in the eye's own plane, where the division would be by zero. The
    // screen centre is returned instead.
    ParallaxView::WorldToScreen(inPlane, 5.0f, 5.0f, -22.0f);
    EXPECT_EQ(inPlane[0], 512);
    EXPECT_EQ(inPlane[1], 384);
}
