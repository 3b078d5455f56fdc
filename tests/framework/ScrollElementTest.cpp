/*
 * Tests tile maps read from XML, and a wrapping parallax strip, through the 2D draws that a
 * recording backend keeps. The helper composes the map's XML, the fixture writes it next to a 256
 * x 128 tile page and loads it, and the tests then scroll, render and read back window values,
 * draws or log lines. A map draws its tiles into a camera of its own and then copies that picture
 * to the camera being updated, so the target raster tells tile draws from the rest. Map rendering
 * happens between BeginUpdate and EndUpdate of the fixture's camera.
 */
#include "GuiTestSupport.h"

#include "framework/gui/ParallaxLayer.h"
#include "framework/gui/ScrollElement.h"

#include <sstream>

namespace
{
// A tile map file: `rows` x `columns` cells, every cell naming `cell(r, c)`,
// `tiles` tiles on the listed pages.
std::string MapXml(int rows, int columns, int tiles, const std::vector<std::string>& pages,
                   const std::function<int(int, int)>& cell, int tilePage = 0, const char* extraRoot = "")
{
    std::ostringstream xml;
    xml << "<Root>" << extraRoot << "\n <ScrollElement>\n";
    // The attribute is spelled `colums` here and in the hand-written files further down, so keep
    // the spelling when changing any of them.
    xml << "  <MapInfo rows=\"" << rows << "\" colums=\"" << columns << "\" numtiles=\"" << tiles
        << "\" uwidth=\"0.25\" vheight=\"0.5\"/>\n  <Map>\n";
    for (int r = 0; r < rows; ++r)
    {
        xml << "   <Row";
        for (int c = 0; c < columns; ++c)
            xml << " c" << c << "=\"" << cell(r, c) << "\"";
        xml << "/>\n";
    }
    xml << "  </Map>\n  <TileInfo>\n";
    // Tiles lie four to a row and two rows to a page: tile 5 gets u 0.25 and v 0.5, and tile 8
    // would start again at 0, 0. Only the last tile takes `tilePage`, so a test can send a single
    // tile to a page that is not listed.
    for (int t = 0; t < tiles; ++t)
        xml << "   <Tile number=\"" << t << "\" page=\"" << (t == tiles - 1 ? tilePage : 0) << "\" u=\""
            << 0.25 * (t % 4) << "\" v=\"" << 0.5 * (t / 4 % 2) << "\"/>\n";
    xml << "  </TileInfo>\n  <TexturePages>\n";
    for (const std::string& page : pages)
        xml << "   <Page name=\"" << page << "\"/>\n";
    xml << "  </TexturePages>\n </ScrollElement>\n</Root>\n";
    return xml.str();
}

class ScrollElementTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        m_pictures->WriteSolid("tiles/page0.bmp", 256, 128);
        // The folder ends in a separator because page names are appended to it directly, as the
        // expected log line in the first test shows.
        m_folder = m_pictures->Folder().Engine("tiles") + "\\";
    }

    // Each call overwrites the same map.xml. The constructor does the reading, so log lines about
    // the file can be checked as soon as this returns.
    std::unique_ptr<ScrollElement> Load(const std::string& xml)
    {
        m_pictures->Folder().Write("map.xml", xml);
        return std::make_unique<ScrollElement>(m_pictures->Folder().Engine("map.xml").c_str(), m_folder.c_str());
    }

    // Draws into the map's own camera.
    std::vector<const RwRecordingBackend::Draw*> TileDraws(const ScrollElement& map) const
    {
        std::vector<const RwRecordingBackend::Draw*> tiles;
        for (const auto* draw : Draws2D())
        {
            if (draw->target == map.GetCamera()->GetFrameRaster())
                tiles.push_back(draw);
        }
        return tiles;
    }

    std::string m_folder;
};
}

TEST_F(ScrollElementTest, ScrollIsClampedToTheMap)
{
    auto map = Load(MapXml(20, 20, 8, {"page0.bmp"}, [](int r, int c) { return (r + c) % 8; }));
    ASSERT_EQ(map->GetColumns(), 20);
    EXPECT_TRUE(m_log.Contains("Parse and load texture " + m_folder + "page0.bmp"));
    struct Case
    {
        int x, y, clampedX, clampedY;
    };
    // Tiles are 64 units wide and high, so the map measures 1280 x 1280 and a 1024 x 768 screen
    // leaves 256 and 512 to scroll. The last case sits exactly on the limit and must pass
    // unchanged.
    const Case cases[] = {{2000, 2000, 256, 512}, {-5, -5, 0, 0}, {100, 30, 100, 30}, {256, 512, 256, 512}};
    for (const Case& c : cases)
    {
        map->SetScroll(c.x, c.y);
        int x = 0, y = 0;
        map->GetScroll(x, y);
        EXPECT_EQ(x, c.clampedX) << c.x;
        EXPECT_EQ(y, c.clampedY) << c.y;
    }
    // Scroll moves relative to the current place and clamps each axis by itself: 10 + 5 gives 15,
    // while 10 - 20 would be -10 and stops at 0.
    map->SetScroll(10, 10);
    map->Scroll(5, -20);
    int x = 0, y = 0;
    map->GetScroll(x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 0);
}

TEST_F(ScrollElementTest, WindowCoversTheScreenWithAnExtraTileWhenBetweenTiles)
{
    auto wide = Load(MapXml(20, 20, 8, {"page0.bmp"}, [](int, int) { return 0; }));
    struct Case
    {
        int x, y;
        int firstColumn, offsetX, columns, firstRow, offsetY, rows;
    };
    // Scrolled to 100, the first visible column is 100 / 64 = 1 and starts at 64 - 100 = -36.
    // Sixteen columns would then end at 988, short of 1024, so a 17th is needed. At 128 a tile
    // starts exactly on the edge and 16 are enough. Rows work alike: 70 gives row 1 at -6, and 12
    // rows would end at 762 of 768.
    const Case cases[] = {{100, 0, 1, -36, 17, 0, 0, 12}, {128, 0, 2, 0, 16, 0, 0, 12}, {0, 70, 0, 0, 16, 1, -6, 13}};
    for (const Case& c : cases)
    {
        wide->SetScroll(c.x, c.y);
        const ScrollElement::Window w = wide->GetWindow();
        EXPECT_EQ(w.firstColumn, c.firstColumn) << c.x;
        EXPECT_EQ(w.offsetX, c.offsetX) << c.x;
        EXPECT_EQ(w.columns, c.columns) << c.x;
        EXPECT_EQ(w.firstRow, c.firstRow) << c.y;
        EXPECT_EQ(w.offsetY, c.offsetY) << c.y;
        EXPECT_EQ(w.rows, c.rows) << c.y;
    }

    // A map of exactly one screen never shows a 17th column or a 13th row.
    auto exact = Load(MapXml(12, 16, 8, {"page0.bmp"}, [](int, int) { return 0; }));
    // Here 16 * 64 = 1024 and 12 * 64 = 768 leave nothing to scroll, so each of these values
    // clamps to 0.
    for (int scroll : {0, 1, 100, 5000})
    {
        exact->SetScroll(scroll, scroll);
        const ScrollElement::Window w = exact->GetWindow();
        EXPECT_EQ(w.columns, 16) << scroll;
        EXPECT_EQ(w.rows, 12) << scroll;
        EXPECT_EQ(w.firstColumn, 0) << scroll;
    }
}

TEST_F(ScrollElementTest, RenderDrawsTheTilesIntoItsTargetAndCopiesItScaled)
{
    auto map = Load(MapXml(20, 20, 8, {"page0.bmp"}, [](int r, int c) { return (r * 20 + c) % 8; }));
    Texture* page = map->GetPage(0);
    ASSERT_NE(page, nullptr);
    map->SetScroll(100, 0);
    ASSERT_TRUE(m_camera.BeginUpdate());
    map->Render();
    // Rendering switches to the map's own camera midway, so the caller's update has to be open
    // again afterwards or its later draws would have no target.
    EXPECT_TRUE(m_camera.IsInUpdate());
    m_camera.EndUpdate();

    const auto tiles = TileDraws(*map);
    // A tile is recorded as two draws, and the window at scroll 100 is 17 x 12 tiles, which makes
    // 408.
    ASSERT_EQ(tiles.size(), 2u * 17 * 12);
    // The first tile: column 1 of row 0 (tile 1), at -36 in the target's pixels.
    const RwIm2DVertex* v = tiles[0]->vertices2D.data();
    EXPECT_FLOAT_EQ(v[0].x, -36.0f);
    EXPECT_FLOAT_EQ(v[2].x, 28.0f);
    EXPECT_FLOAT_EQ(v[2].y, 64.0f);
    // Tile 1 starts at u 0.25, and the file's uwidth of 0.25 and vheight of 0.5 give the far
    // corner, with no inset at the edges.
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    const RwRenderStates& states = tiles[0]->states;
    EXPECT_EQ(states.TextureRaster(), page->GetRaster());
    EXPECT_EQ(states.Get(rwRENDERSTATETEXTUREFILTER), rwFILTERNEAREST);
    EXPECT_EQ(states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
    EXPECT_EQ(states.Get(rwRENDERSTATEZTESTENABLE), 0);
    EXPECT_EQ(states.Get(rwRENDERSTATEZWRITEENABLE), 0);

    // Then the map's picture is laid over the whole camera raster.
    const RwRecordingBackend::Draw* copy = nullptr;
    // The loop keeps the last raster copy, the one that ends up on top.
    for (const auto& draw : m_backend->draws)
    {
        if (draw.kind == RwRecordingBackend::Kind::Raster)
            copy = &draw;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->source, map->GetCamera()->GetFrameRaster());
    EXPECT_EQ(copy->rect.w, kWidth);
    EXPECT_EQ(copy->rect.h, kHeight);
    // The current camera, the 2D states and the texture filter must all be put back, or whatever
    // is drawn next would inherit the tiles' nearest filtering.
    EXPECT_EQ(RwGraphics::Instance()->GetCamera(), &m_camera);
    EXPECT_TRUE(GetImmediate2DStates());
    RwInt32 filter = 0;
    RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &filter);
    EXPECT_NE(filter, rwFILTERNEAREST);
}

TEST_F(ScrollElementTest, SmallMapsAndBadIndicesAreBoundedAndLogged)
{
    // 10 x 5 tiles, smaller than the screen: shown from 0, only what exists.
    auto small = Load(MapXml(5, 10, 4, {"page0.bmp"}, [](int r, int c) { return (r + c) % 4; }));
    small->SetScroll(300, 300);
    // Starting from -1 shows that GetScroll really writes the zeros. The map is only 640 x 320, so
    // map size minus screen size is negative and must not become the limit.
    int x = -1, y = -1;
    small->GetScroll(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(m_camera.BeginUpdate());
    small->Render();
    m_camera.EndUpdate();
    EXPECT_EQ(TileDraws(*small).size(), 2u * 10 * 5);

    // Cells naming tiles that do not exist and a tile on a missing page are
    // logged when read and never drawn.
    m_backend->ClearRecord();
    // Three faults in one map: cells 0 to 2 of the top row name tile 99, column 5 names tile -2,
    // and tile 2, being the last, lies on page 7 of a single page.
    auto bad = Load(MapXml(12, 16, 3, {"page0.bmp"},
                           [](int r, int c) { return r == 0 && c < 3 ? 99 : (c == 5 ? -2 : (r + c) % 3); }, 7));
    EXPECT_TRUE(m_log.Contains("cells name no tile of 3"));
    EXPECT_TRUE(m_log.Contains("tile 2 names page 7 of 1"));
    // A cell with an invalid tile number is stored as kBadIndex, the same answer that a row
    // outside the map gives.
    EXPECT_EQ(bad->GetCell(0, 0), ScrollElement::kBadIndex);
    EXPECT_EQ(bad->GetCell(20, 0), ScrollElement::kBadIndex);
    // Counts the cells that can be drawn, relying on kBadIndex being negative. Tile 2 is a valid
    // number, so its cells keep it and have to be left out separately. That leaves 118 cells and
    // so 236 draws.
    int drawable = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
            drawable += bad->GetCell(r, c) >= 0 && bad->GetCell(r, c) != 2 ? 1 : 0;
    ASSERT_TRUE(m_camera.BeginUpdate());
    bad->Render();
    m_camera.EndUpdate();
    EXPECT_EQ(TileDraws(*bad).size(), 2u * static_cast<size_t>(drawable));
}

TEST_F(ScrollElementTest, UnreadableOrOversizedFilesGiveAnEmptyMap)
{
    auto missing = std::make_unique<ScrollElement>(m_pictures->Folder().Engine("none.xml").c_str(), m_folder.c_str());
    EXPECT_EQ(missing->GetRows(), 0);
    EXPECT_EQ(missing->GetPageCount(), 0);
    EXPECT_TRUE(m_log.Contains("ScrollElement: cannot read"));
    ASSERT_TRUE(m_camera.BeginUpdate());
    missing->Render();
    m_camera.EndUpdate();
    // TileDraws goes through the map's camera, so even a map without content must have one.
    EXPECT_TRUE(TileDraws(*missing).empty());

    // Counts that are absurdly large or negative must become 0 before anything is sized by them.
    m_pictures->Folder().Write("huge.xml", "<Root><ScrollElement><MapInfo rows=\"100000000\" colums=\"-3\" "
                                           "numtiles=\"999999999\"/></ScrollElement></Root>");
    ScrollElement huge(m_pictures->Folder().Engine("huge.xml").c_str(), m_folder.c_str());
    EXPECT_EQ(huge.GetRows(), 0);
    EXPECT_EQ(huge.GetColumns(), 0);
    EXPECT_EQ(huge.GetTileCount(), 0);
    EXPECT_TRUE(m_log.Contains("rows 100000000 outside"));

    // Fewer rows and tiles listed than announced: the rest stays undrawn.
    m_pictures->Folder().Write("short.xml", "<Root><ScrollElement><MapInfo rows=\"12\" colums=\"16\" numtiles=\"2\"/>"
                                            "<Map><R c0=\"1\"/></Map></ScrollElement></Root>");
    ScrollElement partial(m_pictures->Folder().Engine("short.xml").c_str(), m_folder.c_str());
    // The cell is checked against the announced count of 2 tiles, not against the tiles described,
    // so it keeps its 1. Tile 1 therefore has a record too, but without a page.
    EXPECT_EQ(partial.GetCell(0, 0), 1);
    EXPECT_EQ(partial.GetCell(1, 0), ScrollElement::kBadIndex);
    EXPECT_EQ(partial.GetTile(1)->page, ScrollElement::kBadIndex);
    EXPECT_TRUE(m_log.Contains("1 of 12 map rows"));
    EXPECT_TRUE(m_log.Contains("0 of 2 tiles described"));
}

TEST_F(ScrollElementTest, ParallaxStripShows1024TexelsFromTheOffsetWrapping)
{
    ParallaxLayer layer;
    EXPECT_EQ(layer.depth, 8192);
    EXPECT_EQ(layer.scrollSpeed, 1.0f);
    layer.Render();
    EXPECT_TRUE(Draws2D().empty());

    ASSERT_TRUE(layer.Load(m_pictures->WriteSolid("strip.bmp", 512, 100).c_str()));
    layer.y = 200;
    layer.depth = 100;
    layer.SetOffset(700.9f);
    // Whole picture widths and the fraction are dropped: 700.9 - 512 = 188.9, which gives texel
    // 188.
    EXPECT_EQ(layer.GetStartTexel(), 188);
    layer.Render();
    const auto draws = Draws2D();
    // A single quad spans the screen. Its right edge lies at u 1212 / 512, about 2.37, so the
    // repeats come from wrap addressing alone.
    ASSERT_EQ(draws.size(), 2u);
    const Box box = VirtualBox(*draws[0]);
    EXPECT_FLOAT_EQ(box.left, 0.0f);
    EXPECT_FLOAT_EQ(box.right, 1024.0f);
    EXPECT_FLOAT_EQ(box.top, 200.0f);
    EXPECT_FLOAT_EQ(box.bottom, 300.0f);
    // Texel 188 at the left edge; the picture wraps after 512 - 188 = 324 units.
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[0].u, 188.0f / 512.0f);
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[1].u, (188.0f + 1024.0f) / 512.0f);
    const RwRenderStates& states = draws[0]->states;
    EXPECT_EQ(states.Get(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSWRAP);
    EXPECT_EQ(states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(states.Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(states.TextureRaster(), layer.GetTexture()->GetRaster());
    EXPECT_TRUE(GetImmediate2DStates());

    layer.SetOffset(4.0f);
    layer.Scroll(-10.0f);
    EXPECT_EQ(layer.GetOffset(), 0.0f);
    layer.SetOffset(-3.0f);
    EXPECT_EQ(layer.GetOffset(), 0.0f);
    // 3e9 does not fit a 32-bit integer, so the offset has to be brought into the picture's width
    // before it is converted.
    layer.Scroll(3e9f);
    EXPECT_GE(layer.GetStartTexel(), 0);
    EXPECT_LT(layer.GetStartTexel(), 512);
    layer.Release();
    EXPECT_EQ(layer.GetTexture(), nullptr);
}
