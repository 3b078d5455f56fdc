/*
 * Builds real message boxes over generated pictures and a fixture layout file, then reads back
 * part positions, recorded draws and sent messages. The fixture keeps a handle of each picture, so
 * a recorded draw can be traced to its picture by raster. A test that cares about positions
 * installs the layout before it constructs its box; without that step they are all zero. Clicks
 * come from stylus frames followed by updates of the box, and listeners log what the box and its
 * button send. Recorded draws pile up in the backend, so tests that count the draws of several
 * boxes clear the record in between.
 */
#include "GuiTestSupport.h"

#include "framework/NDSImage.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every message of the servers it listens to, by name, in order.
class MessageLog : public NDSMessageListener
{
public:
    // Without a shared vector the log writes into its own names. Two logs given the same vector
    // interleave their entries, which is how a test sees the order in which different servers
    // deliver.
    explicit MessageLog(std::vector<std::string>* shared = nullptr) : m_names(shared != nullptr ? shared : &names) {}
    bool OnMessage(NDSMessageServer* sender, int messageId, int) override
    {
        // The name is asked of the sender because message ids belong to one server: the same id
        // means nothing to another. Returning false leaves the message to the listeners registered
        // later.
        m_names->push_back(sender->GetMessageName(messageId));
        return false;
    }
    std::vector<std::string> names;

private:
    // Not owned. It points at the member above or at a vector of the test, which must then outlive
    // the log.
    std::vector<std::string>* m_names;
};

// The box's pictures in "<PP>\HUD\" at their sizes and the layout file of
// the fixture folder.
class NDSMessageBoxTest : public GuiRecordingTest
{
protected:
    // The base class goes first because it supplies m_pictures, whose folder the shortcut and the
    // picture files below depend on.
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        // Starts from a new file system object, so "<PP>" leads to this test's folder and not to
        // one set up before.
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        const std::map<std::string, std::pair<int, int>> pictures = {
            {"okButton", {128, 64}},           {"deleteButton", {128, 64}},      {"messageBox_bg_top", {512, 64}},
            {"messageBox_bg_line", {512, 32}}, {"messageBox_bg_bottom", {512, 32}}, {"Pokals", {512, 128}},
            {"Beauty_Ribbons", {512, 128}},
        };
        // A handle of each picture of our own keeps the rasters known while
        // boxes come and go.
        for (const auto& [name, size] : pictures)
        {
            // The file has to be on disk before the NDSImage on the next line loads it.
            m_pictures->WriteSolid("proj/HUD/" + name + ".tga", size.first, size.second);
            m_images.push_back(std::make_unique<NDSImage>(("<PP>\\HUD\\" + name + ".tga").c_str(), nullptr, false));
            // Draws are recorded with a raster and no file name, so this map is the only way back
            // from a draw to a picture. The pointers are borrowed from the textures that m_images
            // holds.
            m_rasters[name] = m_images.back()->texture->GetRaster();
        }
        m_stylus = std::make_unique<StylusDriver>();
    }

    // Takes things down in the reverse order of SetUp: the stylus and the image handles go before
    // the base class, and the file system with its shortcut goes last.
    void TearDown() override
    {
        m_stylus.reset();
        m_images.clear();
        GuiRecordingTest::TearDown();
        FileSystem::DestroyInstance();
    }

    // Not part of SetUp, so that one test can run without a layout file. Overwriting is allowed,
    // so calling it twice does no harm.
    void InstallLayout() const
    {
        std::filesystem::copy_file(std::string(PW_TEST_SOURCE_DIR) + "/fixtures/HUD/MessageBox.xml",
                                   m_pictures->Folder().Disk("proj/HUD/MessageBox.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The quads drawn with a picture, as virtual boxes in drawing order.
    std::vector<Box> Drawn(const std::string& picture) const
    {
        std::vector<Box> boxes;
        // A quad is recorded as two triangle draws. Counting just the one with indices 3, 2, 0
        // gives one box per quad, so the size of the result is the number of quads. A picture name
        // that SetUp did not load makes at() throw.
        for (const auto* draw : Draws2D())
        {
            // The first triangle of each quad.
            if (draw->states.TextureRaster() == m_rasters.at(picture) &&
                draw->indices == std::vector<RwImVertexIndex>{3, 2, 0})
                boxes.push_back(VirtualBox(*draw));
        }
        return boxes;
    }

    // Press and release at one point.
    void Click(NDSMessageBox& box, int x, int y)
    {
        // Press and release need a frame and an update each, since the box sees the stylus only
        // while it updates. Both updates use the box, so it must survive the whole click.
        m_stylus->Frame(true, x, y);
        box.Update(StylusDriver::kStep);
        m_stylus->Frame(false, x, y);
        box.Update(StylusDriver::kStep);
    }

    std::vector<std::unique_ptr<NDSImage>> m_images;
    std::map<std::string, RwRaster*> m_rasters;
    std::unique_ptr<StylusDriver> m_stylus;
};
}

// The expected numbers come from the fixture's MessageBox.xml and have to change along with it.
TEST_F(NDSMessageBoxTest, PartsAreLaidOutFromTheLayoutFile)
{
    InstallLayout();
    NDSMessageBox box("Title", "Body", NDSMessageBox::kPlain, 2);
    EXPECT_TRUE(box.visible);
    EXPECT_EQ(box.GetPosition(NDSMessageBox::kTrophy).x, 450);
    EXPECT_EQ(box.GetPosition(NDSMessageBox::kBody).z, 12);
    const Sprite* ok = box.GetOkButton()->GetSprite();
    EXPECT_EQ(ok->x, 480);
    EXPECT_EQ(ok->y, 420);
    EXPECT_EQ(ok->depth, 10);
    // The touchable area is smaller than the button's picture; the hit test further down relies on
    // the 52 x 53 measured here.
    EXPECT_EQ(box.GetOkButton()->GetHitRect().w, 52);
    EXPECT_EQ(box.GetOkButton()->GetHitRect().h, 53);
    EXPECT_EQ(box.GetBackgroundTop()->y, 200);
    EXPECT_EQ(box.GetCancelButton(), nullptr);
    EXPECT_EQ(box.GetIcon(), nullptr);

    const NDSTextBox& title = box.GetTitleText();
    EXPECT_EQ(title.GetText(), "Title");
    EXPECT_EQ(title.clip.x, 256);
    EXPECT_EQ(title.clip.y, 210);
    EXPECT_EQ(title.clip.w, 512);
    EXPECT_EQ(title.clip.h, 64);
    EXPECT_EQ(title.verticalAlignment, 4);
    const NDSTextBox& body = box.GetBodyText();
    EXPECT_EQ(body.clip.x, 280);
    // The body is inset by 24 on both sides of the 512 wide background: it starts at 256 + 24 =
    // 280 and ends at 280 + 464 = 744, which is 768 - 24.
    EXPECT_EQ(body.clip.w, 464);
    EXPECT_EQ(body.clip.h, 256);
    EXPECT_FLOAT_EQ(body.GetScaleX(), 0.8f);
    box.SetBody("Other");
    EXPECT_EQ(box.GetBodyText().GetText(), "Other");

    // The dimmed type sets its title over the body's column.
    NDSMessageBox dimmed("T", "B", NDSMessageBox::kDimmed, 0);
    EXPECT_EQ(dimmed.GetTitleText().clip.x, 280);
    EXPECT_EQ(dimmed.GetTitleText().clip.y, 210);
    EXPECT_EQ(dimmed.GetBackgroundTop(), nullptr);
}

// InstallLayout is left out on purpose. The box must still be built with all its parts, placed at
// zero, and the log must name the file that could not be read.
TEST_F(NDSMessageBoxTest, WithoutALayoutFileEveryPositionIsZero)
{
    NDSMessageBox box("T", "B", NDSMessageBox::kOkCancel, 0);
    for (int i = 0; i < NDSMessageBox::kPositionCount; ++i)
    {
        EXPECT_EQ(box.GetPosition(i).x, 0) << i;
        EXPECT_EQ(box.GetPosition(i).y, 0) << i;
    }
    EXPECT_EQ(box.GetCancelButton()->GetSprite()->x, 0);
    EXPECT_TRUE(m_log.Contains("HUD layout <PP>\\HUD\\MessageBox.xml cannot be read"));
}

TEST_F(NDSMessageBoxTest, EachTypeDrawsItsParts)
{
    InstallLayout();
    struct Case
    {
        int type;
        // Each box is built with two lines, so a full background counts 1 + 2 + 1 = 4 quads. The
        // dimmed type has none, although it is given the same line count.
        size_t strips;   // top, lines and bottom
        bool cancel;
        const char* icon; // picture, or null
        float okLeft;
    };
    const Case cases[] = {
        {NDSMessageBox::kDimmed, 0, false, nullptr, 480},   {NDSMessageBox::kPlain, 4, false, nullptr, 480},
        {NDSMessageBox::kOkCancel, 4, true, nullptr, 380},  {NDSMessageBox::kTrophyIcon, 4, false, "Pokals", 480},
        {NDSMessageBox::kRibbonIcon, 4, false, "Beauty_Ribbons", 480},
    };
    for (const Case& c : cases)
    {
        // Draws of the previous type would otherwise be counted for this one.
        m_backend->ClearRecord();
        NDSMessageBox box("T", "B", c.type, 2);
        box.Render();
        const size_t strips = Drawn("messageBox_bg_top").size() + Drawn("messageBox_bg_line").size() +
                              Drawn("messageBox_bg_bottom").size();
        EXPECT_EQ(strips, c.strips) << c.type;
        ASSERT_EQ(Drawn("okButton").size(), 1u) << c.type;
        EXPECT_FLOAT_EQ(Drawn("okButton")[0].left, c.okLeft) << c.type;
        EXPECT_EQ(Drawn("deleteButton").size(), c.cancel ? 1u : 0u) << c.type;
        EXPECT_EQ(Drawn("Pokals").size(), c.icon != nullptr && std::string(c.icon) == "Pokals" ? 1u : 0u);
        EXPECT_EQ(Drawn("Beauty_Ribbons").size(), c.icon != nullptr && std::string(c.icon) == "Beauty_Ribbons" ? 1u : 0u);
        if (c.icon != nullptr)
        {
            const Box icon = Drawn(c.icon)[0];
            // Trophy and ribbon have positions of their own, two units apart. The picture is 512
            // wide but 128 is drawn, so one frame of the strip is shown and not the whole picture.
            EXPECT_FLOAT_EQ(icon.left, c.type == NDSMessageBox::kTrophyIcon ? 450.0f : 448.0f);
            EXPECT_FLOAT_EQ(icon.right - icon.left, 128.0f);
        }
        // The dimmed type darkens a rectangle 1024 units high, nearest of all.
        const auto draws = Draws2D();
        ASSERT_FALSE(draws.empty());
        // The darkening rectangle is the one draw without a texture and comes first, so the first
        // draw tells the dimmed type from the others.
        const bool dimmed = draws[0]->states.TextureRaster() == nullptr;
        EXPECT_EQ(dimmed, c.type == NDSMessageBox::kDimmed) << c.type;
        if (dimmed)
        {
            EXPECT_FLOAT_EQ(VirtualBox(*draws[0]).bottom, 1024.0f);
            // Black with an alpha of 0x99, which is 153 of 255 or 60 percent, so what lies behind
            // still shows through.
            EXPECT_EQ(draws[0]->vertices2D[0].emissiveColor, 0x99000000u);
            EXPECT_FLOAT_EQ(draws[0]->vertices2D[0].rhw, 1.0f / kNear);
        }
    }
}

TEST_F(NDSMessageBoxTest, BackgroundStripsStackBelowTheTop)
{
    InstallLayout();
    NDSMessageBox box("T", "B", NDSMessageBox::kOkCancel, 3);
    box.Render();
    const auto top = Drawn("messageBox_bg_top");
    const auto lines = Drawn("messageBox_bg_line");
    const auto bottom = Drawn("messageBox_bg_bottom");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_FLOAT_EQ(top[0].top, 200.0f);
    EXPECT_FLOAT_EQ(lines[0].top, 264.0f);
    EXPECT_FLOAT_EQ(lines[1].top, 296.0f);
    EXPECT_FLOAT_EQ(lines[2].top, 328.0f);
    EXPECT_FLOAT_EQ(bottom[0].top, 360.0f);
    EXPECT_FLOAT_EQ(bottom[0].left, 256.0f);
    EXPECT_FLOAT_EQ(bottom[0].right, 768.0f);

    // Without lines the bottom strip sits right below the top one.
    m_backend->ClearRecord();
    NDSMessageBox plain("T", "B", NDSMessageBox::kPlain, 0);
    plain.Render();
    EXPECT_TRUE(Drawn("messageBox_bg_line").empty());
    ASSERT_EQ(Drawn("messageBox_bg_bottom").size(), 1u);
    EXPECT_FLOAT_EQ(Drawn("messageBox_bg_bottom")[0].top, 264.0f);
}

// One shared vector receives both listeners' messages, so a single comparison checks names, count
// and order. "OkClicked" stands before "Clicked" because the box hears its button first and sends
// its own message from inside that delivery.
TEST_F(NDSMessageBoxTest, ClickingOkSendsOkClickedOnceBeforeTheButtonsLaterListeners)
{
    InstallLayout();
    NDSMessageBox box("T", "B", NDSMessageBox::kOkCancel, 0);
    std::vector<std::string> heard;
    MessageLog boxListener(&heard);
    MessageLog okListener(&heard);
    box.RegisterListener(&boxListener);
    box.GetOkButton()->RegisterListener(&okListener);

    Click(box, 400, 440);
    EXPECT_EQ(heard, (std::vector<std::string>{"Pressed", "OkClicked", "Clicked"}));

    heard.clear();
    // Only the box's message is expected here, since okListener is registered with the OK button
    // and not with Cancel.
    Click(box, 600, 440);
    EXPECT_EQ(heard, (std::vector<std::string>{"CancelClicked"}));

    heard.clear();
    Click(box, 100, 100);
    EXPECT_TRUE(heard.empty());
}

// The result is 0 for OK, 1 for Cancel and -1 for neither. With Cancel shown, OK moves from 480 to
// 380, so its hit area spans x from 380 to 432 and the point at 440 misses it.
TEST_F(NDSMessageBoxTest, HitTestFindsOkFirstAndCancelOnlyWhereItIsShown)
{
    InstallLayout();
    NDSMessageBox plain("T", "B", NDSMessageBox::kPlain, 0);
    EXPECT_EQ(plain.HitTest(490, 430), 0);
    EXPECT_EQ(plain.HitTest(590, 430), -1);
    EXPECT_EQ(plain.HitTest(10, 10), -1);

    NDSMessageBox both("T", "B", NDSMessageBox::kOkCancel, 0);
    EXPECT_EQ(both.HitTest(390, 430), 0);
    EXPECT_EQ(both.HitTest(590, 430), 1);
    // Outside the 52 x 53 hit rectangle of the 64 x 64 picture.
    EXPECT_EQ(both.HitTest(380 + 60, 430), -1);

    // Changed to a type without Cancel, the kept Cancel button is neither
    // drawn nor touchable: a click where it was sends nothing.
    both.SetType(NDSMessageBox::kPlain);
    ASSERT_NE(both.GetCancelButton(), nullptr);
    EXPECT_EQ(both.HitTest(590, 430), -1);
    EXPECT_EQ(both.GetOkButton()->GetSprite()->x, 480);
    MessageLog log;
    both.RegisterListener(&log);
    Click(both, 590, 430);
    EXPECT_TRUE(log.names.empty());
    both.Render();
    EXPECT_TRUE(Drawn("deleteButton").empty());
}

TEST_F(NDSMessageBoxTest, AHiddenBoxNeitherUpdatesNorDraws)
{
    InstallLayout();
    NDSMessageBox box("T", "B", NDSMessageBox::kPlain, 1);
    box.visible = false;
    MessageLog log;
    box.RegisterListener(&log);
    // The point lies on the OK button, so a visible box would answer this click. The button must
    // even stay up, which shows that the press never reached it.
    Click(box, 490, 430);
    box.Render();
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(Draws2D().empty());
    EXPECT_EQ(box.GetOkButton()->GetState(), Button::kUp);
}

TEST_F(NDSMessageBoxTest, MovingShiftsEveryPartOrOne)
{
    InstallLayout();
    NDSMessageBox box("T", "B", NDSMessageBox::kTrophyIcon, 0);
    // Every part gains 128 in y: OK goes from 420 to 548, the top strip from 200 to 328 and the
    // title from 210 to 338. Depth stays as it was, because a move has no z.
    box.Move(0, 128);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->y, 548);
    EXPECT_EQ(box.GetBackgroundTop()->y, 328);
    EXPECT_EQ(box.GetIcon()->y, 378);
    EXPECT_EQ(box.GetTitleText().clip.y, 338);
    EXPECT_EQ(box.GetBodyText().clip.y, 408);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->depth, 10);

    // Takes back the earlier shift for OK alone, 548 - 128 = 420, while the background and the
    // icon keep theirs.
    box.MoveElement(0, -128, NDSMessageBox::kOk);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->y, 420);
    EXPECT_EQ(box.GetBackgroundTop()->y, 328);
    EXPECT_EQ(box.GetIcon()->y, 378);

    box.MoveElement(5, 5, 8);
    EXPECT_TRUE(m_log.Contains("NDSMessageBox::MoveElement: no position 8"));

    // A dimmed box keeps its title over the body's column when moved.
    NDSMessageBox dimmed("T", "B", NDSMessageBox::kDimmed, 0);
    // The offset is added to the dimmed title's own column, 280 + 10 = 290. Starting from the
    // ordinary title column would give 266.
    dimmed.Move(10, 0);
    EXPECT_EQ(dimmed.GetTitleText().clip.x, 290);
}

// A dimmed box begins without background or Cancel, so SetType has to create the missing parts and
// also place the existing ones anew: OK goes from 480 to 380 and the title from 280 to 256.
TEST_F(NDSMessageBoxTest, ChangingTypeBuildsWhatTheNewTypeNeeds)
{
    InstallLayout();
    NDSMessageBox box("T", "B", NDSMessageBox::kDimmed, 0);
    EXPECT_EQ(box.GetBackgroundTop(), nullptr);
    box.SetType(NDSMessageBox::kOkCancel);
    EXPECT_NE(box.GetBackgroundTop(), nullptr);
    ASSERT_NE(box.GetCancelButton(), nullptr);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->x, 380);
    EXPECT_EQ(box.GetTitleText().clip.x, 256);

    box.SetType(NDSMessageBox::kTrophyIcon);
    ASSERT_NE(box.GetIcon(), nullptr);
    EXPECT_EQ(box.GetIcon()->x, 450);
    box.SetIconFrame(2);
    EXPECT_EQ(box.GetIcon()->currentFrame, 2);
    // Frames lie side by side and are 128 wide, so frame 2 begins at 2 * 128 = 256.
    EXPECT_EQ(box.GetIcon()->GetFrameRecord(2)->sourceX, 256);
    box.SetType(NDSMessageBox::kRibbonIcon);
    EXPECT_EQ(box.GetIcon()->x, 448);
    // The frame chosen for the trophy does not carry over to the ribbon; a change of type starts
    // at frame 0.
    EXPECT_EQ(box.GetIcon()->currentFrame, 0);
    m_backend->ClearRecord();
    box.Render();
    EXPECT_EQ(Drawn("Beauty_Ribbons").size(), 1u);
    EXPECT_TRUE(Drawn("Pokals").empty());

    // A type out of range is logged and refused, and the box keeps the type it had.
    box.SetType(7);
    EXPECT_EQ(box.GetType(), NDSMessageBox::kRibbonIcon);
    EXPECT_TRUE(m_log.Contains("NDSMessageBox::SetType: type 7 outside 0..4"));
}

TEST_F(NDSMessageBoxTest, AListenerMayDeleteTheBoxWhenItIsConfirmed)
{
    InstallLayout();
    struct Closer : NDSMessageListener
    {
        NDSMessageBox* box = nullptr;
        bool OnMessage(NDSMessageServer* sender, int messageId, int) override
        {
            // The sender is compared as well as the id, because ids are given out per server. The
            // id is looked up before the delete, while the box still exists.
            if (sender == box && messageId == box->GetMessageId("OkClicked"))
            {
                delete box;
                box = nullptr;
            }
            return false;
        }
    } closer;
    closer.box = new NDSMessageBox("T", "B", NDSMessageBox::kOkCancel, 0);
    closer.box->RegisterListener(&closer);
    // A copy of the pointer is needed because the listener clears closer.box during the second
    // Update. After that call the copy points to a deleted box and must not be used.
    NDSMessageBox* box = closer.box;
    m_stylus->Frame(true, 400, 440);
    box->Update(StylusDriver::kStep);
    m_stylus->Frame(false, 400, 440);
    box->Update(StylusDriver::kStep);
    EXPECT_EQ(closer.box, nullptr);
}

TEST_F(NDSMessageBoxTest, ClosingOneBoxLeavesTheSharedPicturesOfAnother)
{
    // Gives up the fixture's own handles, so that only the two boxes keep the pictures loaded.
    // With them the texture would survive in any case and the test would show nothing.
    m_images.clear();
    InstallLayout();
    auto first = std::make_unique<NDSMessageBox>("T", "B", NDSMessageBox::kPlain, 0);
    NDSMessageBox second("T", "B", NDSMessageBox::kPlain, 0);
    Texture* ok = second.GetOkButton()->GetSprite()->texture;
    ASSERT_NE(ok, nullptr);
    first.reset();
    // Being listed is checked before the texture is used again. The draw is then matched through
    // the texture's current raster, as the rasters noted in SetUp came from handles that are gone.
    const auto& listed = TextureManager::Instance()->GetTextures();
    EXPECT_NE(std::find(listed.begin(), listed.end(), ok), listed.end());
    second.Render();
    bool drawn = false;
    for (const auto* draw : Draws2D())
        drawn = drawn || draw->states.TextureRaster() == ok->GetRaster();
    EXPECT_TRUE(drawn);
}
