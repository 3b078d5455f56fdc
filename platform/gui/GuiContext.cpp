/*
 * Wraps Dear ImGui contexts, either bound to an SDL window with OpenGL or standing alone for
 * hand-fed input. ImGui works on one global current context, so the methods here that touch it
 * switch to their own first. Living contexts are listed in creation order in g_contexts;
 * destroying one hands the current place to the newest left. A frame runs from BeginFrame through
 * DrawDialogs to EndFrame, and input written into ImGuiIO between frames is seen by the next one.
 */
#include "platform/gui/GuiContext.h"

#include "platform/gui/GuiDialog.h"
#include "platform/gui/GuiMenu.h"
#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

namespace platform::gui
{
// The three flags record how far CreateForWindow got, so the destructor undoes just the steps that
// succeeded, after a failed start as well.
struct Context::Impl
{
    ImGuiContext* imgui = nullptr;
    SDL_Window* window = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
    bool eventWatch = false;
};

namespace
{
// Pointers without ownership, oldest first: the constructor appends and the destructor removes.
std::vector<Context*> g_contexts;

// The keys of Key in the order of ImGuiKey_; a context without a window
// numbers its key table by Key itself.
constexpr ImGuiKey_ kImGuiKeys[] = {
    ImGuiKey_Tab,    ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_Home,
    ImGuiKey_End,    ImGuiKey_Delete,    ImGuiKey_Backspace,  ImGuiKey_Enter,   ImGuiKey_Escape,    ImGuiKey_A,
    ImGuiKey_C,      ImGuiKey_V,         ImGuiKey_X,          ImGuiKey_Z,
};
// A Key added without its table entry stops the build instead of reading past the table. The order
// is not checked.
static_assert(std::size(kImGuiKeys) == static_cast<size_t>(Key::Count));

// Compact controls at the sizes the dialogs lay them out with.
void ApplyStyle()
{
    ImGui::StyleColorsClassic();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.ItemSpacing = ImVec2(4.0f, 2.0f);
    style.FramePadding = ImVec2(3.0f, 1.0f);
    style.ScrollbarSize = 12.0f;
    // A dialog goes exactly where it was put or stored, the corner too.
    style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
    style.DisplayWindowPadding = ImVec2(0.0f, 0.0f);
}

void InitIo(ImGuiIO& io)
{
    // Window places are kept by the dialogs themselves (WindowPosition).
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
}

// Forwards the window system's events to the context of that window.
int ForwardEvent(void* user, SDL_Event* event)
{
    // SDL may deliver an event while another context is current, even in the middle of its frame,
    // so the previous one is put back afterwards.
    auto* impl = static_cast<Context::Impl*>(user);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(impl->imgui);
    ImGui_ImplSDL2_ProcessEvent(event);
    ImGui::SetCurrentContext(previous);
    // SDL ignores the result of an event watch; the event still reaches the queue.
    return 1;
}
}

Context::Context(bool sharedFonts) : m_impl(std::make_unique<Impl>())
{
    // Contexts without a window lay out with one font atlas, built once: no
    // renderer holds its texture.
    static ImFontAtlas* s_sharedAtlas = nullptr;
    // ImGui does not free an atlas handed to CreateContext, so the shared one outlives the
    // contexts that use it. Fetching the pixels is what builds it; NewFrame needs a built atlas
    // and no renderer backend is there to do it.
    if (sharedFonts && s_sharedAtlas == nullptr)
    {
        s_sharedAtlas = new ImFontAtlas();
        unsigned char* pixels = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        s_sharedAtlas->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    }
    m_impl->imgui = ImGui::CreateContext(sharedFonts ? s_sharedAtlas : nullptr);
    // CreateContext leaves an already current context in place, so the switch is needed before
    // GetIO and GetStyle below.
    ImGui::SetCurrentContext(m_impl->imgui);
    InitIo(ImGui::GetIO());
    ApplyStyle();
    g_contexts.push_back(this);
}

std::unique_ptr<Context> Context::CreateForWindow(Window& window)
{
    // From here an early return destroys the context, and its destructor cleans up by the flags in
    // Impl.
    std::unique_ptr<Context> context(new Context(false));
    Impl& impl = *context->m_impl;
    impl.window = static_cast<SDL_Window*>(window.NativeHandle());
    context->m_window = &window;
    if (!window.MakeCurrent())
    {
        Log(LogLevel::Error, "GUI: the window's OpenGL context cannot be made current\n");
        return nullptr;
    }
    impl.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(impl.window, window.GLContext());
    // The OpenGL backend starts only after the SDL one, so glBackend alone tells that both run.
    impl.glBackend = impl.sdlBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!impl.glBackend)
    {
        Log(LogLevel::Error, "GUI: the window and OpenGL backends could not start\n");
        return nullptr;
    }
    // The watch keeps a raw pointer to Impl, which stays at its address while the unique_ptr
    // moves. The destructor must remove it with the same pair of arguments.
    SDL_AddEventWatch(&ForwardEvent, &impl);
    impl.eventWatch = true;
    // The fonts are built now rather than with the first frame, so the menu
    // bar's height is known before anything is drawn.
    unsigned char* pixels = nullptr;
    int atlasWidth = 0;
    int atlasHeight = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    return context;
}

std::unique_ptr<Context> Context::CreateHeadless(int width, int height)
{
    std::unique_ptr<Context> context(new Context(true));
    ImGuiIO& io = ImGui::GetIO();
    // KeyMap gives the slot in KeysDown for an ImGui key. Key::Enter is 9, so
    // KeyMap[ImGuiKey_Enter] becomes 9 and KeyEvent sets KeysDown[9]. With a window the SDL
    // backend fills this map itself.
    for (int key = 0; key < static_cast<int>(Key::Count); ++key)
        io.KeyMap[kImGuiKeys[key]] = key;
    context->SetDisplaySize(width, height);
    return context;
}

// Takes things down in reverse: the open frame, the window's client area, the event watch, the
// renderer, the SDL backend, then the ImGui context they all use.
Context::~Context()
{
    if (m_inFrame)
        EndFrame();
    MakeCurrent();
    if (m_window != nullptr && m_menuBar != nullptr)
        m_window->SetClientTop(0);
    if (m_impl->eventWatch)
        SDL_DelEventWatch(&ForwardEvent, m_impl.get());
    // The renderer's OpenGL objects can only be deleted while their OpenGL context is current.
    if (m_impl->glBackend && m_window != nullptr && m_window->MakeCurrent())
        ImGui_ImplOpenGL3_Shutdown();
    if (m_impl->sdlBackend)
        ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_impl->imgui);
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), this), g_contexts.end());
    if (!g_contexts.empty())
        g_contexts.back()->MakeCurrent();
}

Context* Context::Current()
{
    return g_contexts.empty() ? nullptr : g_contexts.back();
}

void Context::MakeCurrent() const
{
    ImGui::SetCurrentContext(m_impl->imgui);
}

void Context::BeginFrame(float seconds)
{
    // A frame left open is finished first, since ImGui cannot begin a second one inside it.
    if (m_inFrame)
        EndFrame();
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    // The GUI refuses a frame of no time; a paused game still draws it.
    io.DeltaTime = std::max(seconds, 1.0e-4f);
    if (m_impl->glBackend)
    {
        // The backends fill in display size, time and mouse, so they must run before
        // ImGui::NewFrame reads them.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    }
    ImGui::NewFrame();
    m_inFrame = true;
}

void Context::SetMenuBar(MenuBar* menuBar)
{
    m_menuBar = menuBar;
    PlaceClientArea();
}

int Context::MenuBarHeight() const
{
    if (m_menuBar == nullptr)
        return 0;
    MakeCurrent();
    return m_menuBar->Height();
}

void Context::PlaceClientArea()
{
    if (m_window == nullptr)
        return;
    m_window->SetClientTop(MenuBarHeight());
}

void Context::DrawDialogs()
{
    MakeCurrent();
    if (m_menuBar != nullptr)
        m_menuBar->Draw();
    // The bar may have been shown or hidden since the last frame.
    PlaceClientArea();
    // A dialog's command can delete other dialogs: each is checked again
    // before it is drawn.
    const std::vector<Dialog*> dialogs = Dialog::All();
    // Decided once from the copied list: a modal dialog opened or closed during the loop counts
    // from the next frame. Two visible modal dialogs do not block each other.
    const bool modalShown = std::any_of(dialogs.begin(), dialogs.end(),
                                        [](const Dialog* d) { return d->IsVisible() && d->IsModal(); });
    for (Dialog* dialog : dialogs)
    {
        const auto& live = Dialog::All();
        if (std::find(live.begin(), live.end(), dialog) == live.end())
            continue;
        const bool blocked = modalShown && !dialog->IsModal();
        if (blocked)
            ImGui::BeginDisabled();
        dialog->Draw();
        if (blocked)
            ImGui::EndDisabled();
    }
}

void Context::EndFrame()
{
    if (!m_inFrame)
        return;
    MakeCurrent();
    // Render is needed without a window too, because it closes the ImGui frame.
    ImGui::Render();
    if (m_impl->glBackend)
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    m_inFrame = false;
}

void Context::RunFrame(float seconds)
{
    BeginFrame(seconds);
    DrawDialogs();
    EndFrame();
}

void Context::MouseMove(float x, float y)
{
    MakeCurrent();
    ImGui::GetIO().MousePos = ImVec2(x, y);
}

void Context::MouseButtonEvent(MouseButton button, bool down)
{
    MakeCurrent();
    // Left, Right and Middle are 0, 1 and 2, ImGui's own button order. The state holds until the
    // opposite event.
    ImGui::GetIO().MouseDown[static_cast<int>(button)] = down;
}

void Context::MouseWheel(float notches)
{
    MakeCurrent();
    // Notches add up until a frame uses them; ImGui clears the sum when the frame ends.
    ImGui::GetIO().MouseWheel += notches;
}

void Context::KeyEvent(Key key, bool down)
{
    if (key == Key::Count)
        return;
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    // Going through KeyMap makes this work with either numbering. An unmapped key gives -1 and is
    // dropped by the range check.
    const int index = io.KeyMap[kImGuiKeys[static_cast<int>(key)]];
    if (index >= 0 && index < static_cast<int>(std::size(io.KeysDown)))
        io.KeysDown[index] = down;
}

void Context::TextInput(const char* utf8)
{
    if (utf8 == nullptr)
        return;
    MakeCurrent();
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
}

void Context::Click(float x, float y, float seconds)
{
    // ImGui finds presses and releases by comparing button states between frames, so each needs a
    // frame of its own.
    MouseMove(x, y);
    MouseButtonEvent(MouseButton::Left, true);
    RunFrame(seconds);
    MouseButtonEvent(MouseButton::Left, false);
    RunFrame(seconds);
}

bool Context::WantsMouse() const
{
    // ImGui works this out in NewFrame, so the answer dates from the last BeginFrame.
    MakeCurrent();
    return ImGui::GetIO().WantCaptureMouse;
}

bool Context::WantsKeyboard() const
{
    MakeCurrent();
    return ImGui::GetIO().WantCaptureKeyboard;
}

void Context::SetDisplaySize(int width, int height)
{
    MakeCurrent();
    // Zero or negative sizes become 1, so 0 by 0 is laid out as 1 by 1.
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
}

int Context::DisplayWidth() const
{
    // SDL is asked directly, because the backend refreshes DisplaySize only when a frame begins.
    if (m_impl->window != nullptr)
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_impl->window, &width, &height);
        return width;
    }
    MakeCurrent();
    return static_cast<int>(ImGui::GetIO().DisplaySize.x);
}

int Context::DisplayHeight() const
{
    if (m_impl->window != nullptr)
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_impl->window, &width, &height);
        return height;
    }
    MakeCurrent();
    return static_cast<int>(ImGui::GetIO().DisplaySize.y);
}
}
