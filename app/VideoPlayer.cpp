/*
 * Plays one video at a time into the render window. Play opens and starts a stream, and Update,
 * which the frame tick calls while a video plays, draws the frame now due and calls Stop once the
 * stream completes. In full-screen mode Update also blocks until the window's first pixel differs
 * from the one Play read, or the stream ends.
 */
#include "app/VideoPlayer.h"

#include "app/RenderWindow.h"
#include "core/Debug.h"
#include "core/DiskPath.h"
#include "core/FileSystem.h"
#include "platform/os/Clock.h"
#include "platform/os/Window.h"
#include "platform/video/VideoStream.h"

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::Init()
{
    // The decoder needs no per-thread start-up.
    return true;
}

bool VideoPlayer::Exit()
{
    // A video still playing is left alone here; RenderWindow::ReleaseWindow stops it later.
    return true;
}

bool VideoPlayer::Play(const std::string& path)
{
    if (m_playing)
        Stop();
    std::string resolved = FileSystem::Instance()->ResolvePath(path);

    platform::Window* window = RenderWindow::Get().GetWindow();
    if (window == nullptr)
        return false;
    for (int i = 0; i < kClearFrames; ++i)
        platform::FillWindow(*window, kClearRed, kClearGreen, kClearBlue, 255);
    platform::SleepMilliseconds(kSettleMilliseconds);

    // Read after the clear and before the stream opens, so Update can tell the video's picture
    // from it.
    m_referencePixel = platform::ReadFirstPixel(*window);
    m_started = RenderWindow::Get().IsWindowed();

    // Held locally until Run succeeds: a failed step destroys the stream on return and leaves
    // m_graph null and m_playing false.
    auto graph = std::make_unique<platform::VideoStream>();
    int result = graph->Open(ToDiskPath(resolved));
    if (result < 0)
    {
        // Going through uint32_t keeps a negative result to eight hex digits where long is wider:
        // -1 prints as ffffffff.
        DebugAlert("Failed(0x%08lx) in RenderFile(%s)!\r\n", static_cast<unsigned long>(static_cast<uint32_t>(result)),
                   resolved.c_str());
        return false;
    }

    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    graph->SetOwner(window, 0, 0, width, height);

    result = graph->Pause();
    if (result < 0)
    {
        DebugAlert("Failed(%08lx) in Pause()!\n", static_cast<unsigned long>(static_cast<uint32_t>(result)));
        return false;
    }
    result = graph->Run();
    if (result < 0)
    {
        DebugAlert("Failed(%08lx) in Run()!\n", static_cast<unsigned long>(static_cast<uint32_t>(result)));
        return false;
    }
    m_graph = std::move(graph);
    m_playing = true;
    return true;
}

void VideoPlayer::Update(float /*seconds*/)
{
    if (m_graph == nullptr)
        return;
    // The stream draws on this thread: its frame due now goes up first.
    m_graph->Service();
    int32_t code = 0;
    if (m_graph->GetEvent(code) && code == platform::VideoStream::kEventComplete)
    {
        Stop();
        return;
    }

    platform::Window* window = RenderWindow::Get().GetWindow();
    // Waits until the video covers the screen. The stream is serviced while
    // waiting, and a video that never changes the first pixel ends the wait
    // when it ends, rather than hanging the game.
    while (!m_started && window != nullptr)
    {
        if (platform::ReadFirstPixel(*window) == m_referencePixel)
        {
            m_graph->Service();
            if (m_graph->GetEvent(code) && code == platform::VideoStream::kEventComplete)
            {
                Stop();
                return;
            }
            platform::SleepMilliseconds(kWaitMilliseconds);
        }
        else
        {
            m_started = true;
        }
    }
    // This sleep lengthens each frame in which the video goes on playing.
    platform::SleepMilliseconds(kUpdateMilliseconds);
}

void VideoPlayer::Stop()
{
    // Without a stream this only clears the flag, so ReleaseWindow can call it whether or not a
    // video plays.
    m_playing = false;
    if (m_graph != nullptr)
        m_graph->Stop();
    m_graph.reset();
}
