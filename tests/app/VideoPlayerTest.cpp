/*
 * Runs the shared video player on AVI files in a temporary folder and judges it by its state, by
 * the pixels in the render window and by the recorded message boxes. The fixture writes a
 * three-colour clip and makes it reachable through the $(MOVIES) shortcut; a test that needs the
 * window opens it first, then calls Play and drives the player with Update or ends it with Stop.
 * Player, window, shortcuts and message boxes are shared by the tests, so the fixture resets them.
 */
#include "app/RenderWindow.h"
#include "app/VideoPlayer.h"
#include "core/FileSystem.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Window.h"
#include "platform/video/VideoStream.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/video/VideoFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

namespace
{
// Colours are compared with this slack, not exactly. Any two of the colours below differ by at
// least 160 in two channels, so one pixel can't pass for two of them.
constexpr int kTolerance = 24;
const testvideo::Rgb kRed{220, 30, 30};
const testvideo::Rgb kGreen{30, 200, 40};
const testvideo::Rgb kBlue{30, 40, 210};

class VideoPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::ClearRecordedMessageBoxes();
        // A fatal failure in SetUp keeps the test body from running, so no test tries to play a
        // clip that wasn't written.
        ASSERT_TRUE(testvideo::WriteSolidColours(m_folder.Disk("colours.avi"), {kRed, kGreen, kBlue}, 3, 32, 24, 25));
        FileSystem::Instance()->AddShortcut("$(MOVIES)", m_folder.Disk(""));
    }

    void TearDown() override
    {
        // Playback ends before the window it draws to is released.
        VideoPlayer::Instance()->Stop();
        // Undoes the switch made by the full-screen test, which would otherwise carry over into
        // the next one.
        RenderWindow::Get().SetWindowed(true);
        RenderWindow::Get().ReleaseWindow();
        FileSystem::Instance()->ClearShortcuts();
        platform::ClearRecordedMessageBoxes();
    }

    // Not part of SetUp, because NothingPlaysWithoutTheRenderWindow depends on there being no
    // window.
    void OpenWindow() { ASSERT_TRUE(RenderWindow::Get().Create(false, 64, 48)); }

    TempFolder m_folder;
};

TEST_F(VideoPlayerTest, ExitWithoutAVideoDoesNothing)
{
    EXPECT_TRUE(VideoPlayer::Instance()->Init());
    EXPECT_TRUE(VideoPlayer::Instance()->Exit());
    EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(VideoPlayerTest, PlaysAVideoByItsEngineNameToTheEndAndFallsIdle)
{
    OpenWindow();
    VideoPlayer* player = VideoPlayer::Instance();
    // A shortcut and letters in another case, as the game's files are named.
    ASSERT_TRUE(player->Play("$(MOVIES)\\COLOURS.AVI"));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->HasStarted());
    // The screen was cleared before the video; the video now covers it.
    EXPECT_EQ(player->GetReferencePixel(), 0xff104010u);
    platform::Window& window = *RenderWindow::Get().GetWindow();
    EXPECT_TRUE(testvideo::Near(platform::ReadFirstPixel(window), kRed, kTolerance));

    std::vector<testvideo::Rgb> seen;
    const auto start = std::chrono::steady_clock::now();
    uint32_t last = 0;
    // The time limit ends the loop even if the player never falls idle; the check after it then
    // fails instead of the run hanging.
    while (player->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        player->Update(0.016f);
        last = platform::ReadFirstPixel(window);
        for (const testvideo::Rgb& colour : {kRed, kGreen, kBlue})
        {
            // Only a change of colour is kept, so several updates on one picture count once: red,
            // red, green, blue, blue gives three entries.
            if (testvideo::Near(last, colour, kTolerance) && (seen.empty() || seen.back() != colour))
                seen.push_back(colour);
        }
    }
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(seen, (std::vector<testvideo::Rgb>{kRed, kGreen, kBlue}));
    // The last pixel was read after the update that ended playback, so the final picture must stay
    // on the screen.
    EXPECT_TRUE(testvideo::Near(last, kBlue, kTolerance));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(VideoPlayerTest, StopEndsPlaybackAtOnce)
{
    OpenWindow();
    ASSERT_TRUE(VideoPlayer::Instance()->Play("$(MOVIES)\\colours.avi"));
    VideoPlayer::Instance()->Stop();
    EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
    // An update after Stop must not bring playback back.
    VideoPlayer::Instance()->Update(0.016f);
    EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
}

TEST_F(VideoPlayerTest, MissingOrCorruptFilesRaiseTheRenderFileAlert)
{
    OpenWindow();
    {
        std::ofstream garbage(m_folder.Disk("broken.avi"), std::ios::binary);
        // The bytes run 0, 131, 6, 137 and so on: the same on each run, and without the RIFF mark
        // that opens an AVI file.
        for (int i = 0; i < 2048; ++i)
            garbage.put(static_cast<char>((i * 131) & 0xff));
    }
    for (const char* name : {"missing.avi", "broken.avi"})
    {
        SCOPED_TRACE(name);
        // Cleared for each name, so that the check for exactly one box counts this failure alone.
        platform::ClearRecordedMessageBoxes();
        EXPECT_FALSE(VideoPlayer::Instance()->Play(std::string("$(MOVIES)\\") + name));
        EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
        ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
        const std::string& text = platform::RecordedMessageBoxes()[0].text;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the error code after it open.
        EXPECT_EQ(text.rfind("Failed(0x", 0), 0u) << text;
        EXPECT_NE(text.find(std::string(") in RenderFile(") + FileSystem::Instance()->ResolvePath(
                                std::string("$(MOVIES)\\") + name) + ")!\r\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(VideoPlayerTest, NothingPlaysWithoutTheRenderWindow)
{
    // SetUp has written the clip, so the missing window is what makes Play fail.
    EXPECT_FALSE(VideoPlayer::Instance()->Play("$(MOVIES)\\colours.avi"));
    EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
}
}

namespace
{
TEST_F(VideoPlayerTest, FullScreenWaitsUntilTheVideoCoversTheScreen)
{
    OpenWindow();
    RenderWindow::Get().SetWindowed(false);
    VideoPlayer* player = VideoPlayer::Instance();
    ASSERT_TRUE(player->Play("$(MOVIES)\\colours.avi"));
    // In a window HasStarted is true right after Play; in full screen it takes the first Update.
    EXPECT_FALSE(player->HasStarted());
    player->Update(0.016f);
    EXPECT_TRUE(player->HasStarted());
    EXPECT_TRUE(player->IsPlaying());
}
}
