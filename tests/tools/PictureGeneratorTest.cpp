/*
 * Checks the generated 2D pictures in two ways. Some tests open pictures already in the build
 * folder's game data and look at sizes, single pixels and labels. Others write a small table into
 * a temporary folder, run the generator on it and read the result, which shows what one kind of
 * table line does. Read picks the loader by file ending, and Difference and MarkedPixels turn
 * colours into numbers with a threshold, so the tests do not depend on exact shades.
 */
#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace
{
const std::string kPictureGameData = std::string(PW_BINARY_ROOT) + "/game/data/";

// Frees an image when its pointer goes out of scope, also after a failed ASSERT.
struct ImageDeleter
{
    void operator()(RwImage* image) const { RwImageDestroy(image); }
};
using Image = std::unique_ptr<RwImage, ImageDeleter>;

// Bitmaps by their ".bmp", everything else as TGA.
Image Read(const std::string& path)
{
    // The length test comes first because size() - 4 would wrap around for a shorter path. The
    // ending is compared in lower case only.
    const bool bitmap = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
    return Image(bitmap ? RwImageReadBMP(path.c_str()) : ImageReadTGA(path.c_str()));
}

// Coordinates count from the top left corner, with y going down. The caller must stay inside the
// picture.
RwRGBA Pixel(const RwImage& image, int x, int y)
{
    return RwImageGetPixelColour(&image, x, y);
}

// Sum of the red, green and blue distances, from 0 for equal colours to 765 between black and
// white. Alpha is left out, so transparency has to be tested on its own.
int Difference(RwRGBA a, RwRGBA b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// Pixels of the rectangle that differ clearly from the colour at its middle
// row's left end: a label drawn over a flat face.
int MarkedPixels(const RwImage& image, int x, int y, int w, int h)
{
    // For a 64x64 cell at 0,0 the face colour is taken at (8, 32), and columns 8 to 55 of rows 16
    // to 47 are counted. The margin keeps borders and rounded corners out, but the label must not
    // cover the sample point.
    const RwRGBA face = Pixel(image, x + w / 8, y + h / 2);
    int marked = 0;
    for (int row = y + h / 4; row < y + 3 * h / 4; ++row)
        for (int column = x + w / 8; column < x + 7 * w / 8; ++column)
            marked += Difference(Pixel(image, column, row), face) > 120 ? 1 : 0;
    return marked;
}

// Gives the program the table, the button font picture and the folder to write to, each in quotes
// for paths with spaces. Returns zero on success; error messages are dropped.
int RunTool(const std::string& table, const std::string& folder)
{
    const std::string command = std::string("\"") + PW_PICTUREGEN_PROGRAM + "\" \"" + table + "\" \"" +
                                kPictureGameData + "common/misc/fonts/pc/pc_buttons.tga\" \"" + folder + "\" 2>/dev/null";
    return std::system(command.c_str());
}
}

// What the screens cut out of their pictures: the picture must hold every
// frame they ask for.
TEST(PictureGeneratorTest, PicturesHoldTheFramesTheScreensCut)
{
    // Sizes are minimums: a larger picture passes. A row with 1x1 asks only that the picture
    // exists and can be read.
    struct Expected
    {
        const char* path;
        int width;
        int height;
    };
    // A strip's size is its frame size times its frames: okButton.tga needs 192x64 for three 64x64
    // frames side by side, menuicons_pets.tga 640 rows for ten icons of 64.
    const Expected pictures[] = {
        {"pc/HUD/generic_cursors.tga", 96, 32},
        {"pc/HUD/okButton.tga", 192, 64},
        {"pc/HUD/exitButton.tga", 128, 64},
        {"pc/HUD/deleteButton.tga", 128, 64},
        {"pc/HUD/okButton_textbox.tga", 192, 64},
        {"pc/HUD/messageBox_bg_top.tga", 512, 64},
        {"pc/HUD/messageBox_bg_top_pause.tga", 512, 64},
        {"pc/HUD/messageBox_bg_line.tga", 512, 32},
        {"pc/HUD/messageBox_bg_bottom.tga", 512, 32},
        {"pc/HUD/Pokals.tga", 512, 128},
        {"pc/HUD/infoBox_head_top.tga", 1024, 64},
        {"pc/HUD/treat_bone.tga", 256, 128},
        {"pc/HUD/money_counter.tga", 256, 64},
        {"pc/HUD/side_menu_open.tga", 128, 512},
        {"pc/HUD/side_menu_scroller_arrows.tga", 192, 32},
        {"pc/HUD/stats_bar_fills.tga", 128, 224},
        {"pc/HUD/stats_button_bg.tga", 512, 128},
        {"pc/HUD/dog_husky.tga", 768, 256},
        {"pc/HUD/cat_british.tga", 768, 256},
        {"pc/HUD/Menubar.tga", 192, 896},
        {"pc/HUD/name_box.tga", 1024, 256},
        {"pc/Pause/pause_menu_buttons.tga", 64, 128},
        {"pc/Options/options_box.tga", 512, 256},
        {"pc/Options/gauge.tga", 256, 64},
        {"pc/Options/button.tga", 128, 32},
        {"pc/Menu/pc/generic_english.tga", 1, 1},
        {"pc/Menu/pc/generic_german.tga", 1, 1},
        {"pc/Menu/pc/loading_bar.tga", 20, 4},
        {"pc/shared/arrows.tga", 64, 128},
        {"pc/shared/hudButtons.tga", 192, 192},
        {"pc/shared/house_background.tga", 1024, 768},
        {"pc/StartUp/title_en.tga", 1024, 768},
        {"pc/Language/languageicons.tga", 1024, 512},
        {"pc/Career/career.tga", 192, 576},
        {"pc/AvatarChoose/dorvik.tga", 1024, 768},
        {"pc/AvatarCustom/bodys_lumsa.tga", 768, 512},
        {"pc/AvatarCustom/huts_dorvik.tga", 512, 128},
        {"pc/AvatarCustom/menuicons_dorvik.tga", 192, 576},
        {"pc/PetChoose/menuicons_pets.tga", 192, 640},
        {"pc/MiniGameMenu/MenuIcons.tga", 192, 448},
        {"pc/Sleeping/sleepingicons.tga", 192, 192},
        {"pc/Feeding/feedingicons_cat.tga", 192, 256},
        {"pc/Feeding/food_sprite_dog.tga", 2048, 512},
        {"pc/Iso/fadebox.tga", 128, 128},
        {"pc/Credits/credits_screen_PC_05.tga", 1024, 768},
    };
    for (const Expected& expected : pictures)
    {
        const Image image = Read(kPictureGameData + expected.path);
        ASSERT_NE(image, nullptr) << expected.path;
        EXPECT_GE(image->width, expected.width) << expected.path;
        EXPECT_GE(image->height, expected.height) << expected.path;
    }
}

TEST(PictureGeneratorTest, EveryPictureOfTheTableIsWrittenAtItsSize)
{
    std::ifstream table(PW_PICTURE_TABLE);
    ASSERT_TRUE(table.good());
    std::string line;
    int pictures = 0;
    while (std::getline(table, line))
    {
        // Lines with an "@" place a part inside a picture, so their size is not that of the file.
        if (line.empty() || line[0] == '#' || line.find('@') != std::string::npos)
            continue;
        const size_t bar = line.find('|');
        // Cuts the spaces before the bar. In "a\b.tga | 64x32" the bar is at 8 and the last
        // character that is no space at 6, so the first 7 characters are the path.
        std::string path = line.substr(0, line.find_last_not_of(' ', bar - 1) + 1);
        // The table writes paths with backslashes, while the files are opened with forward
        // slashes.
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        int width = 0;
        int height = 0;
        // Reads the second column, starting just behind the bar. Both numbers must be there, or
        // the line is reported.
        ASSERT_EQ(std::sscanf(line.c_str() + bar + 1, " %dx%d", &width, &height), 2) << line;
        const Image image = Read(kPictureGameData + path);
        ASSERT_NE(image, nullptr) << path;
        EXPECT_EQ(image->width, width) << path;
        EXPECT_EQ(image->height, height) << path;
        ++pictures;
    }
    // Without a lower bound the test would also pass if every line were skipped and nothing
    // compared.
    EXPECT_GT(pictures, 100);
}

TEST(PictureGeneratorTest, ButtonFramesShowUpPressedAndDisabledWithTheirLabel)
{
    const Image buttons = Read(kPictureGameData + "pc/HUD/okButton.tga");
    ASSERT_NE(buttons, nullptr);
    // Ten pixels into each 64 pixel frame at half height, on the face to the left of the label: x
    // is 10, 74 and 138.
    const RwRGBA up = Pixel(*buttons, 10, 32);
    const RwRGBA pressed = Pixel(*buttons, 64 + 10, 32);
    const RwRGBA disabled = Pixel(*buttons, 128 + 10, 32);
    EXPECT_GT(Difference(up, pressed), 30);
    EXPECT_GT(Difference(up, disabled), 30);
    // Disabled is grey.
    EXPECT_LT(std::abs(disabled.red - disabled.green) + std::abs(disabled.green - disabled.blue), 10);
    // Each frame is measured against its own face colour, so a label must stand out on the pressed
    // and disabled faces too.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_GT(MarkedPixels(*buttons, frame * 64, 0, 64, 64), 20) << "frame " << frame << " has no label";

    // Every row of an icon strip has its own label.
    const Image icons = Read(kPictureGameData + "pc/PetChoose/menuicons_pets.tga");
    ASSERT_NE(icons, nullptr);
    // Looks at the first column of the strip, one 64x64 cell for each of the ten rows.
    for (int row = 0; row < 10; ++row)
        EXPECT_GT(MarkedPixels(*icons, 0, row * 64, 64, 64), 10) << "row " << row;
}

TEST(PictureGeneratorTest, CursorFramesAreArrowsOnTransparency)
{
    const Image cursor = Read(kPictureGameData + "pc/HUD/generic_cursors.tga");
    ASSERT_NE(cursor, nullptr);
    // Alpha is tested below, which needs a picture of 32 bits per pixel.
    ASSERT_EQ(cursor->depth, 32);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Left edge of the frame: 0, 32 or 64. The same three points are tested in each frame.
        const int x = frame * 32;
        // The tip lies just inside the anchor (4, 4); the far corner is clear.
        EXPECT_EQ(Pixel(*cursor, x + 4, 5).alpha, 255) << "frame " << frame;
        EXPECT_EQ(Pixel(*cursor, x + 31, 0).alpha, 0) << "frame " << frame;
        EXPECT_EQ(Pixel(*cursor, x + 0, 31).alpha, 0) << "frame " << frame;
    }
}

// The side menu lays the edge picture's top left corner over every icon it
// shows: a ring there, and clear everywhere else, where a line would run
// down the screen over the icons below and the bar under the menu.
TEST(PictureGeneratorTest, TheSideMenusIconEdgeRingsOnlyTheIconInItsCorner)
{
    const Image edge = Read(kPictureGameData + "pc/HUD/side_menu_icon_edge.tga");
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->depth, 32);
    ASSERT_EQ(edge->width, 128);
    ASSERT_EQ(edge->height, 512);
    struct Spot
    {
        int x;
        int y;
        bool ring;
    };
    // The ring runs along the edge of the 64x64 corner, so 0 and 63 are opaque. One pixel further,
    // at 64, the picture must be clear again, as must the middle of the ring, where the icon shows
    // through.
    const Spot spots[] = {{0, 32, true},    {32, 0, true},    {63, 32, true},   {32, 63, true},
                          {32, 32, false},  {64, 32, false},  {32, 64, false},  {127, 0, false},
                          {0, 127, false},  {0, 511, false},  {127, 511, false}};
    for (const Spot& spot : spots)
    {
        const RwRGBA pixel = Pixel(*edge, spot.x, spot.y);
        EXPECT_EQ(pixel.alpha, spot.ring ? 255 : 0) << spot.x << ", " << spot.y;
    }
}

TEST(PictureGeneratorTest, PartsOfAPictureAreDrawnWhereTheTableSays)
{
    TempFolder folder;
    const std::string table = folder.Disk("table.txt");
    // The stream is a temporary that closes at the end of this statement, so the table is complete
    // on disk before the program reads it.
    std::ofstream(table) << "# a picture cut into two parts\n"
                            "a\\b.tga | 64x32 | 64x32 | 000000 | | picture\n"
                            "a\\b.tga | 32x32@32,0 | 32x32 | ffffff | | picture\n";
    ASSERT_EQ(RunTool(table, folder.Path()), 0);
    const Image image = Read(folder.Disk("a/b.tga"));
    ASSERT_NE(image, nullptr);
    // The first line fills the whole 64x32 picture with black, the second lays a white 32x32 part
    // at x 32. So x 16 is still black and x 48 is white, with some room for shading.
    EXPECT_LT(Pixel(*image, 16, 16).red, 20);
    EXPECT_GT(Pixel(*image, 48, 16).red, 235);
}

TEST(PictureGeneratorTest, AClearPictureIsTransparentAroundItsParts)
{
    TempFolder folder;
    const std::string table = folder.Disk("table.txt");
    // The part covers pixels 8 to 23 both ways, so (16, 16) is its middle. The "clear" line gives
    // only the size: its white and its label must not be drawn, which is why (32, 32) is tested
    // too.
    std::ofstream(table) << "a\\c.tga | 64x64 | 64x64 | ffffff | Label | clear\n"
                            "a\\c.tga | 16x16@8,8 | 16x16 | ff0000 | | picture\n";
    ASSERT_EQ(RunTool(table, folder.Path()), 0);
    const Image image = Read(folder.Disk("a/c.tga"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->depth, 32);
    EXPECT_EQ(Pixel(*image, 16, 16).alpha, 255);
    EXPECT_GT(Pixel(*image, 16, 16).red, 235);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}, {40, 40}})
        EXPECT_EQ(Pixel(*image, x, y).alpha, 0) << x << ", " << y;
}

// Shadows: a soft ellipse of the colour, solid in the middle and fading to
// nothing at its rim, with the corners of its box clear.
TEST(PictureGeneratorTest, ABlobIsASoftEllipseOnTransparency)
{
    TempFolder folder;
    const std::string table = folder.Disk("table.txt");
    // The ellipse fills its 64x32 box: the centre is at (32, 16), with half axes of 32 and 16.
    std::ofstream(table) << "a\\s.tga | 64x32 | 64x32 | 303030 | | blob\n";
    ASSERT_EQ(RunTool(table, folder.Path()), 0);
    const Image image = Read(folder.Disk("a/s.tga"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->depth, 32);
    const RwRGBA middle = Pixel(*image, 32, 16);
    EXPECT_EQ(middle.alpha, 255);
    EXPECT_EQ(middle.red, 0x30);
    // Three quarters of the way out along the long axis: part seen through.
    const RwRGBA rim = Pixel(*image, 56, 16);
    EXPECT_GT(rim.alpha, 0);
    EXPECT_LT(rim.alpha, 255);
    EXPECT_EQ(rim.red, 0x30);
    // Besides the corners, (8, 3) is tested: 24 of 32 across and 13 of 16 up add up to about 1.22
    // when squared, so it lies outside the ellipse though well inside the box.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 31}, {63, 31}, {8, 3}})
        EXPECT_EQ(Pixel(*image, x, y).alpha, 0) << x << ", " << y;

    // The walks' shadow under the avatar, the pet and the items is one.
    const Image items = Read(kPictureGameData + "pc/Walkies/Items.tga");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->depth, 32);
    // The shadow's cell starts at row 64, so (32, 96) is its middle and (1, 65) a pixel in its
    // corner.
    EXPECT_EQ(Pixel(*items, 32, 96).alpha, 255);
    EXPECT_EQ(Pixel(*items, 1, 65).alpha, 0);
    EXPECT_EQ(Pixel(*items, 32, 32).alpha, 255); // the can above it stays opaque
}

TEST(PictureGeneratorTest, BadTableLinesAreNamedAndNothingIsWritten)
{
    TempFolder folder;
    std::ofstream(folder.Disk("table.txt")) << "good.tga | 64x32 | 64x32 | 000000 | | picture\n"
                                               "a.tga | 64x32 | 64x32 | 000000 | label\n"   // a column missing
                                               "a.tga | 64 | 64x32 | 000000 | | picture\n"  // no height
                                               "a.tga | 64x32 | 128x32 | 000000 | | picture\n" // frame too wide
                                               "a.tga | 64x32 | 64x32 | 00000g | | picture\n"  // not a colour
                                               "a.tga | 64x32 | 64x32 | 000000 | | sparkles\n" // no such style
                                               "good.tga | 32x32@48,0 | 32x32 | ffffff | | picture\n" // outside
                                               "b.tga | 32x32@0,0 | 32x32 | ffffff | | picture\n";    // of no picture
    // Built here and not with RunTool, because the error messages are needed and go to a file.
    const std::string command = std::string("\"") + PW_PICTUREGEN_PROGRAM + "\" \"" + folder.Disk("table.txt") +
                                "\" \"" + kPictureGameData + "common/misc/fonts/pc/pc_buttons.tga\" \"" + folder.Path() +
                                "\" 2>\"" + folder.Disk("errors.txt") + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream errors(folder.Disk("errors.txt"));
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    for (int line = 2; line <= 8; ++line)
        EXPECT_NE(text.find("line " + std::to_string(line) + " "), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("line 1 "), std::string::npos) << text;
    // The first line alone would give a picture, but one bad line is enough for nothing to be
    // written.
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("good.tga")));
}

// Icons of the developer tree: the mask colour (pure green) around a tile
// with its label, and a badge in the lower left corner to lay over them.
TEST(PictureGeneratorTest, IconsAreTilesOnTheMaskColourWrittenAsBitmaps)
{
    const Image icon = Read(kPictureGameData + "common/icons/folder.bmp");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 20);
    // The mask must match exactly: a green that is only close to it does not count.
    const auto isMask = [](RwRGBA c) { return c.red == 0 && c.green == 255 && c.blue == 0; };
    EXPECT_TRUE(isMask(Pixel(*icon, 0, 0)));
    EXPECT_TRUE(isMask(Pixel(*icon, 19, 19)));
    EXPECT_FALSE(isMask(Pixel(*icon, 3, 10)));
    // The face colour is taken at (4, 10), and columns 4 to 15 of rows 6 to 13 are searched for
    // the label.
    EXPECT_GT(MarkedPixels(*icon, 2, 2, 16, 16), 3) << "no label";
    // No pixel is nearly the mask colour: it would show as a green smudge.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const RwRGBA c = Pixel(*icon, x, y);
            // A pixel is either the mask itself or more than 60 away from it, which rules out
            // blended edges between tile and mask.
            EXPECT_TRUE(isMask(c) || Difference(c, RwRGBA{0, 255, 0, 255}) > 60) << x << "," << y;
        }

    const Image badge = Read(kPictureGameData + "common/icons/zz_dynamic.bmp");
    ASSERT_NE(badge, nullptr);
    // The badge covers the lower left only. Its middle and upper right stay in the mask colour, so
    // the icon beneath can be seen there.
    EXPECT_FALSE(isMask(Pixel(*badge, 3, 16)));
    EXPECT_TRUE(isMask(Pixel(*badge, 16, 3)));
    EXPECT_TRUE(isMask(Pixel(*badge, 10, 10)));
}
