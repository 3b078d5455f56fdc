#pragma once

#include "platform/rw/RwTypes.h"
#include "tests/platform/os/ScopedConfigHome.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class InputMapperDefault;
namespace platform
{
class Window;
}

// Runs game screens headless for tests, the way the program runs them:
//
//   ScreenHarness::Options options;
//   options.root = ScreenHarness::Root::Game;      // the built game root
//   ScreenHarness harness(options);
//   ASSERT_TRUE(harness.Start("TitleState"));      // created by name
//   harness.Tap(512, 600);                         // stylus on the virtual screen
//   harness.RunUntil([&] { return harness.CurrentState() == "CareerState"; }, 300);
//   EXPECT_TRUE(harness.TextDrawn("Continue"));
//
// It makes a temporary game root and the working folder (restored at the
// end): "data\pc\config.txt" and the project folder "data\pc", a fresh
// "Save\" folder for "<SP>", the log in "exe\pc\log.txt" and "config\" as
// the user's configuration folder while the harness lives. With Root::Game
// the data folder mirrors the build's generated game data, its folders made
// anew and each file a link (what the game writes there on a first run stays
// in the root); with Root::Temporary it holds only the configuration, the
// generated font strip, a sound table of 64 short tones, the message box
// layout and the files the test writes or copies in.
//
// Start opens an offscreen window of the given size (SDL's offscreen driver,
// Mesa's software OpenGL), registers the input mappers as the application
// does and runs the program object's start-up with the named state as the
// first state, so the configuration, the text tables, the sound engine and
// the career data start as in the game (for those whose libraries the test
// program links). Each Step then runs one frame on a fixed clock: the
// sounds advance by the step (the sound engine's device has no output and
// is mixed here, so a sound lasts as many frames on every machine), then
// the devices with the synthetic input, the input controller, the
// program's update and render.
//
// Singletons outlive a harness; the engine's are destroyed before start and
// after exit. A test of screens that read career or pet values resets those
// singletons through Options::resets (GameData::DestroyInstance, ...).
class ScreenHarness
{
public:
    enum class Root
    {
        Temporary,
        Game,
    };

    struct Options
    {
        Root root = Root::Temporary;
        // The window; the 1024 x 768 virtual screen is scaled into it.
        int width = 256;
        int height = 192;
        // The configuration's extra lines ("key value") for the temporary root.
        std::vector<std::string> configLines;
        // Run before start and after exit: singletons of the libraries above
        // the framework that a test wants fresh.
        std::vector<std::function<void()>> resets;
        // The root of another harness (its RootFolder()) to run in again, as
        // a second start of the program finds its saves; left in place.
        std::string existingRoot;
    };

    // 1/30 s, exact enough that 16 steps make 0.5333 s of fade.
    static constexpr float kStep = 1.0f / 30.0f;
    // The output rate of the sound device the harness mixes.
    static constexpr int kSoundRate = 44100;

    ScreenHarness();
    explicit ScreenHarness(const Options& options);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // Folders and files. relative: below the game root, with "/" separators.
    const std::string& RootFolder() const { return m_root; }
    std::string Disk(const std::string& relative) const;
    // Below the project folder "data\pc" (what "<PP>" names). With the
    // built game root a writer first replaces the file's link, so the file
    // becomes this root's own and the build's stays as it was.
    std::string ProjectDisk(const std::string& relative) const { return Disk("data/pc/" + relative); }
    void WriteProjectFile(const std::string& relative, const std::string& content) const;
    bool CopyToProject(const std::string& source, const std::string& relative) const;
    // Takes the file (or its link) out of this root's project folder.
    bool RemoveProjectFile(const std::string& relative) const;
    // A 32-bit TGA picture in the project folder, colour(x, y) per pixel.
    void WriteProjectImage(const std::string& relative, int width, int height,
                           const std::function<RwRGBA(int, int)>& colour) const;

    // The build's generated game data that Root::Game mirrors, and the
    // mirror itself made in the "data" folder of another root.
    static std::string BuiltGameData();
    static void LinkGameData(const std::string& root);

    // Starts the services with the named state as the first state; false
    // when the window or the state could not be made.
    bool Start(const char* stateName);
    // The current state's Exit and the program's shutdown; also done by the
    // destructor.
    void Stop();
    bool IsStarted() const { return m_started; }

    // Frames on the fixed clock.
    void Step(float seconds = kStep);
    void Steps(int count, float seconds = kStep);
    // Steps until the condition holds (checked before every step); false
    // when it still does not after maxSteps.
    bool RunUntil(const std::function<bool()>& condition, int maxSteps, float seconds = kStep);

    // Synthetic input for the following steps. Keys are Windows virtual-key
    // codes (platform/os/VirtualKeys.h).
    void KeyDown(int code);
    void KeyUp(int code);
    // Down for one step, then up for one step.
    void PressKey(int code);
    // The mouse in window pixels; buttons as the mouse input's flags (1 left).
    void SetMouse(int x, int y, int buttons);
    // The stylus on the 1024 x 768 virtual screen: the mouse at the window
    // point that maps there, touching with the left button.
    void SetStylus(int x, int y, bool touching);
    // Touch for one step, release for one step (a button's click).
    void Tap(int x, int y);

    // What the game shows and keeps.
    std::string CurrentState() const;
    // The game loop's pending main-screen switch; empty when none.
    std::string PendingState() const;
    // Texts printed by text boxes in the last step, as given (with markup).
    const std::vector<std::string>& DrawnTexts() const { return m_drawnTexts; }
    bool TextDrawn(const std::string& part) const;
    std::string Log() const;
    bool LogContains(const std::string& text) const { return Log().find(text) != std::string::npos; }
    int Errors() const;
    // The file names in "Save\", sorted.
    std::vector<std::string> SaveFiles() const;
    // The last picture: a pixel by virtual-screen point, or the whole of it
    // written as a TGA file.
    RwRGBA Pixel(int virtualX, int virtualY) const;
    // By window pixel, top row first; zero outside the window.
    RwRGBA WindowPixel(int x, int y) const;
    bool Screenshot(const std::string& diskPath) const;

private:
    void MakeRoot();
    std::string WritableProjectDisk(const std::string& relative) const;
    // The framework's own data for a temporary root: a sound table, its
    // sound and the message box layout.
    void WriteBaseData() const;
    void ResetSingletons() const;
    void Frame(float seconds);
    // Mixes the sounds by the step, on the harness's own device.
    void AdvanceSounds(float seconds);

    Options m_options;
    std::string m_root;
    std::optional<ScopedConfigHome> m_configHome;
    std::string m_previousFolder;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<InputMapperDefault> m_defaultMapper;
    bool m_started = false;
    std::vector<int> m_keysToRelease;
    bool m_releaseTouch = false;
    std::vector<std::string> m_drawnTexts;
    // The mix the sounds are advanced into, and the part of a sample frame
    // that steps have not yet advanced.
    std::vector<int16_t> m_mix;
    double m_unmixedFrames = 0.0;
};
