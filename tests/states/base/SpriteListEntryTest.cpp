/*
 * Checks how sprite entries are read from an XML list and when a placed entry is drawn over the
 * characters. The reading tests write Sprites.xml next to a solid 32 x 64 picture, hand the paths
 * to LoadList and compare the returned entries and the logged errors. The overlay tests use no
 * files: they fill an entry by hand and walk through tables of positions, each with its expected
 * result.
 */
#include "tests/framework/GuiTestSupport.h"

#include "states/base/SpriteListEntry.h"

#include <sstream>

namespace
{
class SpriteListEntryTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        m_pictures->WriteSolid("Map01/tree.bmp", 32, 64);
        // The trailing backslash lets a bare texture name such as tree.bmp follow directly.
        m_folder = m_pictures->Folder().Engine("Map01") + "\\";
    }

    // Each call overwrites the same Sprites.xml and returns the same path, so a list must be
    // loaded before the next one is written.
    std::string WriteList(const std::string& xml) const
    {
        m_pictures->Folder().Write("Map01/Sprites.xml", xml);
        return m_pictures->Folder().Engine("Map01\\Sprites.xml");
    }

    std::string m_folder;
};

// A tree 100 x 200 at (500, 300) whose lower half can cover a character.
SpriteListEntry Tree()
{
    SpriteListEntry entry;
    entry.width = 100;
    entry.height = 200;
    entry.xpos = 500;
    entry.ypos = 300;
    entry.clipx = 0;
    // Clip offsets count from the sprite's own position: 300 + 100 = 400 is the top and 400 + 100
    // = 500 the bottom, which is also the tree's foot.
    entry.clipy = 100;
    entry.clipw = 100;
    entry.cliph = 100;
    return entry;
}
}

TEST_F(SpriteListEntryTest, ReadsEntriesWithTheirDefaults)
{
    const std::string path = WriteList("<Root><SpriteList>"
                                       "<S width=\"32\" height=\"64\" xpos=\"100\" ypos=\"200\" anchorx=\"16\""
                                       " anchory=\"60\" clipy=\"40\" cliph=\"24\" texture=\"tree.bmp\"/>"
                                       "<S texture=\"tree.bmp\" clipx=\"-3\" clipw=\"7\"/>"
                                       "</SpriteList></Root>");
    std::vector<SpriteListEntry> entries = SpriteListEntry::LoadList(path.c_str(), m_folder.c_str());
    ASSERT_EQ(entries.size(), 2u);
    const SpriteListEntry& a = entries[0];
    EXPECT_EQ(a.width, 32);
    EXPECT_EQ(a.height, 64);
    EXPECT_EQ(a.xpos, 100);
    EXPECT_EQ(a.ypos, 200);
    EXPECT_EQ(a.anchorx, 16);
    EXPECT_EQ(a.anchory, 60);
    EXPECT_EQ(a.clipx, 0);
    EXPECT_EQ(a.clipy, 40);
    EXPECT_EQ(a.clipw, 32); // the width by default
    EXPECT_EQ(a.cliph, 24);
    ASSERT_NE(a.texture, nullptr);
    EXPECT_NE(a.texture->GetRaster(), nullptr);
    // Two entries that name the same picture share one texture pointer.
    EXPECT_EQ(entries[1].texture, a.texture);
    EXPECT_EQ(entries[1].clipx, -3);
    EXPECT_EQ(entries[1].clipw, 7);
    // The second entry gives neither height nor cliph, which leaves a clip height of 0.
    EXPECT_EQ(entries[1].cliph, 0);

    SpriteListEntry::UnloadTextures(entries);
    EXPECT_EQ(entries[0].texture, nullptr);
    EXPECT_EQ(m_log.Errors(), 0);
}

TEST_F(SpriteListEntryTest, UnreadableListsGiveNoEntries)
{
    const std::string noList = WriteList("<Root><Sprites/></Root>");
    EXPECT_TRUE(SpriteListEntry::LoadList(noList.c_str(), m_folder.c_str()).empty());
    const std::string missing = m_pictures->Folder().Engine("Map01\\Missing.xml");
    EXPECT_TRUE(SpriteListEntry::LoadList(missing.c_str(), m_folder.c_str()).empty());
    // One error for each of the two failed loads.
    EXPECT_EQ(m_log.Errors(), 2);
    EXPECT_TRUE(m_log.Contains("Missing.xml cannot be read or holds no \"SpriteList\""));

    std::ostringstream xml;
    xml << "<Root><SpriteList>";
    // One entry more than the limit: the surplus is dropped, but the first 4096 still come back.
    for (int i = 0; i < SpriteListEntry::kMaxEntries + 1; ++i)
        xml << "<S/>";
    xml << "</SpriteList></Root>";
    const std::string longList = WriteList(xml.str());
    EXPECT_EQ(SpriteListEntry::LoadList(longList.c_str(), m_folder.c_str()).size(),
              static_cast<size_t>(SpriteListEntry::kMaxEntries));
    EXPECT_TRUE(m_log.Contains("lists 4097 entries, only the first 4096 are read"));
}

TEST(SpriteListEntryOverlayTest, DrawsOnlyInFrontOfACoveredCharacter)
{
    const SpriteListEntry tree = Tree();
    struct Case
    {
        const char* what;
        int avatarX, avatarY, petX, petY;
        int scrollX;
        int depth;
    };
    // The clip rectangle spans x 500..600 and y 400..500; characters far off
    // stand at (2000, 2000).
    const Case cases[] = {
        {"avatar behind the tree", 550, 450, 2000, 2000, 0, 101},
        {"pet behind the tree", 2000, 2000, 550, 480, 0, 101},
        {"avatar below the tree's foot", 550, 560, 2000, 2000, 0, -1},
        {"avatar at the tree's foot", 550, 500, 2000, 2000, 0, 101},
        {"pet just past the foot", 2000, 2000, 550, 501, 0, -1},
        {"neither covered", 100, 100, 2000, 2000, 0, -1},
        {"avatar to the side", 633, 450, 2000, 2000, 0, -1},
        {"avatar's box reaches in", 631, 450, 2000, 2000, 0, 101},
        {"both covered, in front of the avatar only", 550, 450, 550, 560, 0, 40},
        {"both covered, in front of both", 550, 450, 550, 470, 0, 101},
        {"scrolled off the screen", 550, 450, 2000, 2000, 700, -1},
        {"scrolled to the edge", 550, 450, 2000, 2000, 600, 101},
    };
    SpriteListEntry::Characters characters;
    // The depths differ so that the result tells whom the tree covers: 40 puts it in front of the
    // avatar only, 101 in front of both.
    characters.avatarDepth = 40;
    characters.petDepth = 55;
    for (const Case& c : cases)
    {
        characters.avatarX = c.avatarX;
        characters.avatarY = c.avatarY;
        characters.petX = c.petX;
        characters.petY = c.petY;
        // At scroll 600 the tree spans x -100..0 and still touches the screen; at 700 it spans
        // -200..-100 and gives -1 although the avatar is covered.
        EXPECT_EQ(tree.GetOverlayDepth(c.scrollX, 0, characters), c.depth) << c.what;
    }
}

TEST(SpriteListEntryOverlayTest, IsOnScreenByItsEdges)
{
    SpriteListEntry entry;
    entry.width = 100;
    entry.height = 50;
    struct Case
    {
        int x, y;
        bool on;
    };
    // Touching an edge counts as on screen: with width 100, x = -100 puts the right edge at 0,
    // while -101 is off.
    const Case cases[] = {{0, 0, true},      {-100, 0, true},  {-101, 0, false}, {0, -51, false},
                          {1024, 768, true}, {1025, 0, false}, {0, 769, false},  {-2147483647, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(entry.IsOnScreen(c.x, c.y), c.on) << c.x << "," << c.y;
}
