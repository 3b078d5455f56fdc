/*
 * Builds a game root on disk, starts the program's singletons inside it and drives them frame by
 * frame for a test. The constructor lays out the folders and files, so a test can add its own
 * before Start, which moves the working folder there and connects window, input, text observer and
 * sound device before the program initialises. Input calls only set device state, and Frame,
 * reached through Step, lets the program react to it. Stop unwinds Start, and the destructor calls
 * it before deleting the root. The singletons, the working folder and the text pointer belong to
 * the whole process, so one harness must stop before another starts.
 */
#include "tests/harness/ScreenHarness.h"

#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/SettingsManager.h"
#include "core/TimeInfo.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/Camera.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "platform/os/Cursor.h"
#include "platform/os/Window.h"
#include "platform/audio/AudioDevice.h"
#include "platform/rw/RwImage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The texts of the harness that is running; one runs at a time.
std::vector<std::string>* g_drawnTexts = nullptr;

// A free function has no harness at hand, so it reaches the running one's list through the pointer
// above. With no harness running the pointer is null and the text is dropped.
void RecordText(const NDSTextBox& box)
{
    if (g_drawnTexts != nullptr)
        g_drawnTexts->push_back(box.GetText());
}

constexpr const char* kLogFile = "exe/pc/log.txt";

// Replaces an existing file and makes missing parent folders first. Binary mode keeps the "\r\n"
// in the callers' strings as written on every platform.
void WriteFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}
}

ScreenHarness::ScreenHarness() : ScreenHarness(Options()) {}

ScreenHarness::ScreenHarness(const Options& options) : m_options(options)
{
    // The root must exist before the configuration home is made, because Disk builds that path
    // from m_root. This is why m_configHome is an optional, filled in here and not in the
    // initialiser list.
    MakeRoot();
    // The developer dialogs store their window positions in the user's
    // configuration folder; the root's own keeps the test from reading or
    // leaving any there.
    m_configHome.emplace(Disk("config"));
}

ScreenHarness::~ScreenHarness()
{
    // Stop comes before the removal: it lets the program exit while its files are still there and
    // moves the working folder out of the root.
    Stop();
    if (!m_options.existingRoot.empty())
        return;
    std::error_code error;
    // remove_all deletes links without following them, so a mirrored root goes away while the
    // build's game data stays. The error code overload keeps a failed removal from throwing out of
    // the destructor.
    fs::remove_all(m_root, error);
}

void ScreenHarness::MakeRoot()
{
    if (!m_options.existingRoot.empty())
    {
        // A borrowed root is taken as it stands: nothing is written, so the root kind and the
        // extra configuration lines in the options have no effect.
        m_root = m_options.existingRoot;
        return;
    }
    // The counter tells apart harnesses made in one process even if the clock gives the same count
    // twice; the clock part separates one test program's folders from another's.
    static std::atomic<int> counter{0};
    m_root = (fs::temp_directory_path() /
              ("purrwoof-screen-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
               "-" + std::to_string(counter++)))
                 .string();
    fs::create_directories(Disk("Save"));
    fs::create_directories(Disk("exe/pc"));
    if (m_options.root == Root::Game)
    {
        // The mirrored data brings its own configuration, so configLines are not used here; width
        // and height still set the window's size in Start.
        LinkGameData(m_root);
        return;
    }
    std::string config = "Project None\r\nProjectPath data\\pc\r\n";
    // The same size goes to the window and to RwGraphics in Start, so the configuration agrees
    // with both.
    config += "screenWidth " + std::to_string(m_options.width) + "\r\n";
    config += "screenHeight " + std::to_string(m_options.height) + "\r\nfullscreen 0\r\n";
    for (const std::string& line : m_options.configLines)
        config += line + "\r\n";
    WriteFile(ProjectDisk("config.txt"), config);
    CopyToProject(PW_HARNESS_FONT_STRIP, "Fonts/Textures/normalPW.tga");
    WriteBaseData();
}

void ScreenHarness::WriteBaseData() const
{
    // Every sound id plays a short generated tone, loaded when first played.
    std::string sounds = "<Sounds>\r\n";
    for (int id = 0; id < NDSSoundEngine::kSoundCount; ++id)
        sounds += "  <Sound file=\"tone.ogg\" looping=\"false\" preload=\"false\"/>\r\n";
    sounds += "</Sounds>\r\n";
    WriteProjectFile("Sound/Sounds.xml", sounds);
    CopyToProject(PW_HARNESS_SOUND_FIXTURE, "sound/tone.ogg");
    // The message box layout that every state's pause menu reads.
    WriteProjectFile("HUD/MessageBox.xml", "<MessageBox>\r\n"
                                           "  <Positions>\r\n"
                                           "    <Background x=\"256\" y=\"200\" z=\"20\"/>\r\n"
                                           "    <Ok x=\"480\" y=\"420\" z=\"10\"/>\r\n"
                                           "    <OkCancel x=\"380\" y=\"420\" z=\"10\"/>\r\n"
                                           "    <Cancel x=\"580\" y=\"420\" z=\"10\"/>\r\n"
                                           "    <Ribbon x=\"448\" y=\"260\" z=\"15\"/>\r\n"
                                           "    <Trophy x=\"450\" y=\"250\" z=\"15\"/>\r\n"
                                           "    <Title x=\"256\" y=\"210\" z=\"12\"/>\r\n"
                                           "    <Body x=\"280\" y=\"280\" z=\"12\"/>\r\n"
                                           "  </Positions>\r\n"
                                           "</MessageBox>\r\n");
}

std::string ScreenHarness::Disk(const std::string& relative) const
{
    return m_root + "/" + relative;
}

std::string ScreenHarness::BuiltGameData()
{
    return (fs::path(PW_HARNESS_GAME_ROOT) / "data").string();
}

void ScreenHarness::LinkGameData(const std::string& root)
{
    // Links to the files only: the game writes its font tables and texture
    // dictionaries beside them on a first run, and through a linked folder
    // those would land in the one game data that every test program and the
    // run command read.
    const fs::path from = BuiltGameData();
    const fs::path to = fs::path(root) / "data";
    fs::create_directories(to);
    for (fs::recursive_directory_iterator it(from), end; it != end; ++it)
    {
        // The path below the source is repeated below the target: "pc/config.txt" under the
        // build's data becomes "data/pc/config.txt" under the root. The iterator yields a folder
        // before its contents, so the parent of each link is already there. create_symlink throws
        // if the target exists, so a root can be linked only once.
        const fs::path target = to / it->path().lexically_relative(from);
        if (it->is_directory())
            fs::create_directory(target);
        else
            fs::create_symlink(it->path(), target);
    }
}

std::string ScreenHarness::WritableProjectDisk(const std::string& relative) const
{
    // Written through its link, the file would change the build's game data
    // for every other test program and the run command.
    const std::string path = ProjectDisk(relative);
    std::error_code error;
    // A plain file or a missing path is no link and is left alone; only the link itself is
    // removed, not the file it points to.
    if (fs::is_symlink(path, error))
        fs::remove(path, error);
    return path;
}

bool ScreenHarness::RemoveProjectFile(const std::string& relative) const
{
    std::error_code error;
    // Removing a link leaves its target in place. The result is false when there was nothing to
    // remove as well as on an error.
    return fs::remove(ProjectDisk(relative), error);
}

void ScreenHarness::WriteProjectFile(const std::string& relative, const std::string& content) const
{
    WriteFile(WritableProjectDisk(relative), content);
}

bool ScreenHarness::CopyToProject(const std::string& source, const std::string& relative) const
{
    // The link has to go before the copy, since overwrite_existing would otherwise write through
    // it into the build's data.
    const std::string target = WritableProjectDisk(relative);
    std::error_code error;
    fs::create_directories(fs::path(target).parent_path(), error);
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

void ScreenHarness::WriteProjectImage(const std::string& relative, int width, int height,
                                      const std::function<RwRGBA(int, int)>& colour) const
{
    const std::string target = WritableProjectDisk(relative);
    fs::create_directories(fs::path(target).parent_path());
    RwImage* image = RwImageCreate(width, height, 32);
    RwImageAllocatePixels(image);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const RwRGBA c = colour(x, y);
            // Rows are found by the stride, which may be larger than width * 4. With a stride of
            // 32, pixel (3, 2) starts at byte 2 * 32 + 3 * 4 = 76.
            RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = c.alpha;
        }
    }
    ImageWriteTGAWithAlpha(image, target.c_str());
    RwImageDestroy(image);
}

// Runs on both sides of a run, so a test neither inherits engine state nor leaves it behind. Debug
// is not in this list, so the error count can still be read after Stop. The test's own resets run
// last, after the engine's singletons are gone.
void ScreenHarness::ResetSingletons() const
{
    MainProgram::DestroyInstance();
    GameLoop::DestroyInstance();
    GraphicsManager::DestroyInstance();
    NDSSoundEngine::DestroyInstance();
    NDSTextManager::DestroyInstance();
    TextDisplay::DestroyInstance();
    TextureManager::DestroyInstance();
    RwGraphics::DestroyInstance();
    Input::DestroyInstance();
    InputController::DestroyInstance();
    KeyboardInput::DestroyInstance();
    MouseInput::DestroyInstance();
    TimeInfo::DestroyInstance();
    SettingsManager::DestroyInstance();
    FileSystem::DestroyInstance();
    for (const std::function<void()>& reset : m_options.resets)
        reset();
}

bool ScreenHarness::Start(const char* stateName)
{
    // Checked before anything is touched: a refused call leaves the singletons and the working
    // folder as they were.
    if (m_started || stateName == nullptr || !GameStateRegistry().Contains(stateName))
        return false;
    ResetSingletons();
    m_previousFolder = fs::current_path().string();
    fs::current_path(m_root);
    Debug::DestroyInstance();
    Debug::Instance()->SetLogFile(Disk(kLogFile).c_str());

    platform::WindowDesc desc;
    desc.title = "ScreenHarness";
    desc.width = m_options.width;
    desc.height = m_options.height;
    m_window = platform::Window::Create(desc);
    if (m_window == nullptr)
    {
        // m_started is still false here, so Stop would do nothing; the working folder has to be
        // put back by hand.
        fs::current_path(m_previousFolder);
        return false;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->screenWidth = m_options.width;
    graphics->screenHeight = m_options.height;
    graphics->SetWindow(m_window.get(), -1);

    InputController::Instance()->Init();
    m_defaultMapper = std::make_unique<InputMapperDefault>();
    InputController::Instance()->RegisterInputMapper(m_defaultMapper.get());
    Input::Instance()->RegisterMapper();

    // The pointer stays valid because a harness cannot be copied and Stop clears it before the
    // list goes away.
    g_drawnTexts = &m_drawnTexts;
    NDSTextBox::SetRenderObserver(&RecordText);
    // Handed over before Init brings up the sound engine, so that the engine takes this silent
    // device.
    NDSSoundEngine::Instance()->SetNextDevice(platform::audio::AudioDevice::OpenWithoutOutput(kSoundRate));
    m_unmixedFrames = 0.0;
    // Set before Init, so that Stop also unwinds a start-up that fails halfway. Start can
    // therefore return false while IsStarted is true.
    m_started = true;
    MainProgram::Instance()->SetProject(stateName);
    // A successful Init is not enough: the current state must also carry the requested name.
    return MainProgram::Instance()->Init(m_window.get()) && CurrentState() == stateName;
}

void ScreenHarness::Stop()
{
    if (!m_started)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Stop, returns at
    // once.
    m_started = false;
    // The program exits while input, graphics and window are all still up. The mapper is
    // unregistered before it is destroyed, and the window outlives the graphics and the singletons
    // that were given its raw pointer.
    MainProgram::Instance()->Exit();
    Input::Instance()->UnregisterMapper();
    InputController::Instance()->UnregisterInputMapper(m_defaultMapper.get());
    m_defaultMapper.reset();
    RwGraphics::Instance()->Exit();
    NDSTextBox::SetRenderObserver(nullptr);
    g_drawnTexts = nullptr;
    ResetSingletons();
    m_window.reset();
    fs::current_path(m_previousFolder);
}

void ScreenHarness::AdvanceSounds(float seconds)
{
    platform::audio::AudioDevice* device = NDSSoundEngine::Instance()->GetDevice();
    if (device == nullptr || device->HasOutput())
        return;
    // Only whole frames can be mixed, so the fraction is carried over. At 44100 Hz, steps of
    // 0.0001 s are 4.41 frames each and mix 4, 4 and then 5; without the carry the sounds would
    // slowly fall behind the clock.
    m_unmixedFrames += static_cast<double>(seconds) * device->OutputRate();
    const int frames = static_cast<int>(m_unmixedFrames);
    if (frames <= 0)
        return;
    m_unmixedFrames -= frames;
    // Two 16-bit samples per frame. The mixed data is not used afterwards; mixing is only what
    // moves the voices forward.
    m_mix.resize(static_cast<size_t>(frames) * 2);
    device->GetMixer().Mix(m_mix.data(), frames);
}

void ScreenHarness::Frame(float seconds)
{
    // Emptied before rendering, so the list holds the texts of this frame alone.
    m_drawnTexts.clear();
    AdvanceSounds(seconds);
    KeyboardInput::Instance()->Update(seconds);
    MouseInput::Instance()->Update(seconds);
    InputController::Instance()->Update(seconds);
    TimeInfo::Instance()->Update(seconds);
    MainProgram::Instance()->Update(seconds);
    MainProgram::Instance()->Render();
}

void ScreenHarness::Step(float seconds)
{
    if (m_started)
        Frame(seconds);
}

void ScreenHarness::Steps(int count, float seconds)
{
    for (int i = 0; i < count; ++i)
        Step(seconds);
}

bool ScreenHarness::RunUntil(const std::function<bool()>& condition, int maxSteps, float seconds)
{
    for (int i = 0; i < maxSteps; ++i)
    {
        if (condition())
            return true;
        Step(seconds);
    }
    // A last look after the final step, so a condition met by that step still counts. With
    // maxSteps 0 the condition is tested once and no frame runs.
    return condition();
}

void ScreenHarness::KeyDown(int code)
{
    // Start destroys the KeyboardInput singleton, so a key sent before Start is lost.
    KeyboardInput::Instance()->OnKeyDown(code);
}

void ScreenHarness::KeyUp(int code)
{
    KeyboardInput::Instance()->OnKeyUp(code);
}

void ScreenHarness::PressKey(int code)
{
    KeyDown(code);
    // The step between down and up lets a frame see the key held; the second step lets one see it
    // released.
    Step();
    KeyUp(code);
    Step();
}

void ScreenHarness::SetMouse(int x, int y, int buttons)
{
    MouseInput::Instance()->SetFromWindow(x, y, buttons);
}

void ScreenHarness::SetStylus(int x, int y, bool touching)
{
    // Integer division drops the remainder. In the default 256 x 192 window (400, 300) becomes
    // (100, 75), and so does (403, 303): four virtual units share one window pixel each way.
    SetMouse(x * m_options.width / GraphicsManager::kScreenWidth, y * m_options.height / GraphicsManager::kScreenHeight,
             touching ? platform::kMouseLeft : 0);
}

void ScreenHarness::Tap(int x, int y)
{
    SetStylus(x, y, true);
    Step();
    SetStylus(x, y, false);
    Step();
}

std::string ScreenHarness::CurrentState() const
{
    return MainProgram::Instance()->GetCurrentName();
}

std::string ScreenHarness::PendingState() const
{
    return GameLoop::Instance()->GetPendingStateName(GameLoop::kMainScreen);
}

bool ScreenHarness::TextDrawn(const std::string& part) const
{
    return std::any_of(m_drawnTexts.begin(), m_drawnTexts.end(),
                       [&part](const std::string& text) { return text.find(part) != std::string::npos; });
}

std::string ScreenHarness::Log() const
{
    // Read afresh from disk at each call; a log that does not exist gives an empty string.
    std::ifstream in(Disk(kLogFile), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

int ScreenHarness::Errors() const
{
    return Debug::Instance()->GetErrorCount();
}

std::vector<std::string> ScreenHarness::SaveFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Disk("Save"), error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to let tests compare whole lists. A
    // missing folder gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

RwRGBA ScreenHarness::Pixel(int virtualX, int virtualY) const
{
    return WindowPixel(virtualX * m_options.width / GraphicsManager::kScreenWidth,
                       virtualY * m_options.height / GraphicsManager::kScreenHeight);
}

RwRGBA ScreenHarness::WindowPixel(int x, int y) const
{
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    // Each call grabs the whole picture and frees it again. Without a camera or an image the
    // result is all zeros, the same as for a point outside the window.
    RwImage* image = camera != nullptr ? RenderWareUtil::GrabCameraImage(camera->GetRwCamera()) : nullptr;
    if (image == nullptr)
        return RwRGBA{};
    RwRGBA pixel{};
    if (x >= 0 && y >= 0 && x < RwImageGetWidth(image) && y < RwImageGetHeight(image))
    {
        const RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
        pixel = RwRGBA{p[0], p[1], p[2], p[3]};
    }
    RwImageDestroy(image);
    return pixel;
}

bool ScreenHarness::Screenshot(const std::string& diskPath) const
{
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    RwImage* image = camera != nullptr ? RenderWareUtil::GrabCameraImage(camera->GetRwCamera()) : nullptr;
    if (image == nullptr)
        return false;
    // The path is used as given, not placed below the root. The image is freed whether or not the
    // writing succeeded.
    const bool written = ImageWriteTGA(image, diskPath.c_str()) != nullptr;
    RwImageDestroy(image);
    return written;
}
