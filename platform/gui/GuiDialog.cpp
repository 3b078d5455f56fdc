/*
 * Runs dialog windows on top of Dear ImGui: setters only note what they want, and the next Draw
 * hands it to ImGui before Begin, then reads back where the window ended up. Between Begin and
 * End, Draw lets the visible controls, the popup menu and the picker draw, while PostCommand and
 * PostNotify queue what they report. After End the hooks for size, activation and scrolling run,
 * and Dispatch empties the queues, so those handlers may change the dialog freely. A picker or
 * popup menu is dialog state drawn each frame until it finishes; a picker answers through its
 * callback, a menu through a command.
 */
#include "platform/gui/GuiDialog.h"

#include "platform/gui/GuiContext.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace platform::gui
{
// One "Label|pattern" pair of a picker filter; the pattern may hold several
// wildcards separated by ";".
struct FileFilter
{
    std::string label;
    std::vector<std::string> patterns;
};

namespace
{
// A function static exists before the first dialog has finished constructing, so even a dialog
// with static storage is destroyed before the list it must leave.
std::vector<Dialog*>& LiveDialogs()
{
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

// Splits at "|" and pairs the parts: "Images|*.png;*.jpg|All|*.*||" gives "Images" with two
// patterns and "All" with one.
std::vector<FileFilter> ParseFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size())
    {
        const size_t bar = filter.find('|', start);
        const std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (part.empty())
            break;  // "||" ends the list
        parts.push_back(part);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // Needs both halves of a pair, so a label without a pattern at the end is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        FileFilter entry{parts[i], {}};
        size_t from = 0;
        const std::string& list = parts[i + 1];
        // With "<=" a list ending in ";" makes one more pass, which finds an empty pattern and
        // skips it; substr accepts a start equal to the size.
        while (from <= list.size())
        {
            const size_t semicolon = list.find(';', from);
            const std::string pattern = list.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
            if (!pattern.empty())
                entry.patterns.push_back(pattern);
            if (semicolon == std::string::npos)
                break;
            from = semicolon + 1;
        }
        filters.push_back(std::move(entry));
    }
    // The picker indexes the filters from 0 without checking, so the list must not be empty.
    if (filters.empty())
        filters.push_back(FileFilter{"All", {"*.*"}});
    return filters;
}

// Wildcards as the Windows pickers match them: without regard to case, and
// "*.*" matching every name.
bool WildcardMatch(const char* pattern, const char* name)
{
    // Taken literally the pattern would demand a dot, and a name such as "Makefile" would not
    // match.
    if (std::string(pattern) == "*.*")
        return true;
    while (*pattern != '\0')
    {
        if (*pattern == '*')
        {
            // Tries the rest of the pattern on each tail of the name, the empty one included: for
            // "*.txt" and "a.txt" the tail "a.txt" fails and ".txt" matches.
            for (const char* rest = name;; ++rest)
            {
                if (WildcardMatch(pattern + 1, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        if (*name == '\0')
            return false;
        // "?" takes exactly one character, whichever it is. The casts matter because tolower is
        // undefined for negative char values.
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
        ++pattern;
        ++name;
    }
    return *name == '\0';
}
}

// State of the one picker a dialog can have open. With colour set, rgb and colourDone are used;
// otherwise the filter, folder and file fields with fileDone.
struct Dialog::Picker
{
    bool colour = false;
    // Set once ImGui has been told to open the popup, which must happen in one frame only.
    bool opened = false;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    ColourResult colourDone;
    FileResult fileDone;
    std::vector<FileFilter> filters;
    int filterIndex = 0;
    std::string folder;
    std::string fileName;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // Cleared when the folder or the filter changes; the next frame then calls List again.
    bool listed = false;

    // Reads the folder afresh. Subfolders are listed whatever the filter says; files must match a
    // pattern of the current one. A folder that cannot be opened leaves both lists empty instead
    // of throwing.
    void List()
    {
        folders.clear();
        files.clear();
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            const std::string name = it->path().filename().string();
            if (it->is_directory(error))
                folders.push_back(name);
            else
            {
                const FileFilter& filter = filters[static_cast<size_t>(filterIndex)];
                for (const std::string& pattern : filter.patterns)
                {
                    if (WildcardMatch(pattern.c_str(), name.c_str()))
                    {
                        files.push_back(name);
                        // One match is enough; going on would list a name twice under a filter
                        // such as "*.txt;*.*".
                        break;
                    }
                }
            }
        }
        // Directory iteration has no defined order. The comparison is by character code, so upper
        // case comes before lower case.
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        listed = true;
    }
};

Dialog::Dialog(std::string title, int width, int height) : m_title(std::move(title)), m_width(width), m_height(height)
{
    LiveDialogs().push_back(this);
}

Dialog::~Dialog()
{
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Returns the live list itself: creating or destroying a dialog while looping over it invalidates
// the iterators.
const std::vector<Dialog*>& Dialog::All()
{
    return LiveDialogs();
}

// Takes ownership. The returned pointer stays good until the control is destroyed, since growing
// the vector moves only the unique_ptrs.
Control* Dialog::AddControl(std::unique_ptr<Control> control)
{
    control->m_parent = this;
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

// With duplicate ids the control added first wins; nullptr when there is none.
Control* Dialog::FindControl(int id) const
{
    for (const auto& control : m_controls)
    {
        if (control->Id() == id)
            return control.get();
    }
    return nullptr;
}

// Deletes the control, so pointers to it end here. A pointer that is not among this dialog's
// controls changes nothing.
void Dialog::DestroyControl(Control* control)
{
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [control](const std::unique_ptr<Control>& c) { return c.get() == control; }),
                     m_controls.end());
}

void Dialog::Show(bool visible)
{
    // Only the change from hidden to visible raises the dialog; showing it again while it is up
    // leaves the window order alone.
    if (visible && !m_visible)
        m_front = true;
    // A hidden dialog has no focus: showing it again activates it.
    if (!visible)
        m_focused = false;
    m_visible = visible;
}

// The new size is stored at once, so when ImGui applies it unchanged, Draw sees no difference and
// OnSize is not called a second time.
void Dialog::SetSize(int width, int height)
{
    const bool changed = width != m_width || height != m_height;
    m_width = width;
    m_height = height;
    m_sizeNext = true;
    // As when the user resizes it.
    if (changed)
        OnSize(width, height);
}

// As the place is stored here, Draw does not count it as a move by the user and does not save it,
// provided ImGui leaves the window there.
void Dialog::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    m_placeNext = true;
}

int Dialog::TitleBarHeight()
{
    // The title bar is a line of the GUI font and its frame padding. Before
    // the first frame the font is known only from the atlas, and before the
    // atlas is built it is the built-in font of 13 pixels.
    constexpr float kBuiltInFontSize = 13.0f;
    // The ImGui calls below need a context; without one the estimate is 13 + 2 = 15 pixels.
    if (ImGui::GetCurrentContext() == nullptr)
        return static_cast<int>(kBuiltInFontSize) + 2;
    float fontSize = ImGui::GetFontSize();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (fontSize <= 0.0f)
        fontSize = atlas != nullptr && !atlas->Fonts.empty() ? atlas->Fonts[0]->FontSize : kBuiltInFontSize;
    // For example, a 13 pixel font with a vertical padding of 3 gives 19.
    return static_cast<int>(fontSize + ImGui::GetStyle().FramePadding.y * 2.0f);
}

int Dialog::ClientWidth() const
{
    return m_width;
}

int Dialog::ClientHeight() const
{
    // A menu bar is a line of the same height as the title bar.
    const int bars = m_menus.empty() ? 1 : 2;
    // With a height of 200 and bars of 19 pixels, 181 remain without menus and 162 with them; a
    // window lower than its bars gives 0.
    return std::max(0, m_height - bars * TitleBarHeight());
}

void Dialog::Centre()
{
    const Context* context = Context::Current();
    // Without a context the dialog's own size stands in for the display, which puts it at 0, 0.
    // Otherwise a 400 pixel wide dialog on a 1280 pixel display goes to x = 440.
    const int displayWidth = context != nullptr ? context->DisplayWidth() : m_width;
    const int displayHeight = context != nullptr ? context->DisplayHeight() : m_height;
    SetPosition((displayWidth - m_width) / 2, (displayHeight - m_height) / 2);
}

void Dialog::BringToFront()
{
    m_front = true;
}

void Dialog::Minimise(bool minimised)
{
    // Only folding is refused without a minimise box; unfolding always goes through.
    if (minimised && !m_minimiseBox)
        return;
    m_minimised = minimised;
    m_minimiseNext = true;
}

// From here on SavePosition has somewhere to write; before this call it does nothing.
void Dialog::UseStoredPosition(const std::string& valueName)
{
    m_stored.emplace(valueName);
    if (m_stored->Load())
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        m_stored->Get(x, y, width, height);
        // The place only: the dialog keeps its own size.
        SetPosition(x, y);
    }
    else
        Centre();
}

void Dialog::SavePosition()
{
    if (!m_stored)
        return;
    m_stored->Set(m_x, m_y, m_width, m_height);
    m_stored->Save();
}

void Dialog::SetScrollLimits(int maxX, int maxY)
{
    m_scrollMaxX = std::max(0, maxX);
    m_scrollMaxY = std::max(0, maxY);
    // Clamps the current offset to the new limits: an offset of 300 becomes 100 when the limit
    // drops to 100.
    SetScrollOffset(m_scrollX, m_scrollY);
}

void Dialog::SetScrollOffset(int x, int y)
{
    m_scrollX = std::clamp(x, 0, m_scrollMaxX);
    m_scrollY = std::clamp(y, 0, m_scrollMaxY);
    m_scrollNext = true;
}

// While the frame is being drawn the command waits for Dispatch, because its handler might remove
// the control that sent it. Outside drawing it is handled before this returns.
void Dialog::PostCommand(int id, int code)
{
    if (m_drawing)
        m_commands.emplace_back(id, code);
    else
        OnCommand(id, code);
}

void Dialog::PostNotify(int id, int code)
{
    if (m_drawing)
        m_notifications.emplace_back(id, code);
    else
        OnNotify(id, code);
}

void Dialog::OnCommand(int, int) {}

void Dialog::OnNotify(int, int) {}

void Dialog::OnSize(int, int) {}

// m_scrollNext stays clear because ImGui is already at this offset. An override must store the
// offset too, or Draw will find the same difference again every frame.
void Dialog::OnUserScroll(int x, int y)
{
    m_scrollX = std::clamp(x, 0, m_scrollMaxX);
    m_scrollY = std::clamp(y, 0, m_scrollMaxY);
}

void Dialog::OnClose()
{
    Show(false);
}

void Dialog::Dispatch()
{
    // A command may add or remove controls, or delete other dialogs' state:
    // the queues are taken first.
    auto commands = std::move(m_commands);
    m_commands.clear();
    auto notifications = std::move(m_notifications);
    m_notifications.clear();
    // Notifications go before commands, whatever order they were posted in. m_drawing is already
    // false, so whatever a handler posts is handled at once, ahead of the rest of the queue.
    for (const auto& [id, code] : notifications)
        OnNotify(id, code);
    for (const auto& [id, code] : commands)
        OnCommand(id, code);
}

void Dialog::OpenColourPicker(Colour start, ColourResult done)
{
    // Replaces a picker that is still open; the callback of the replaced one is not called.
    m_picker = std::make_unique<Picker>();
    m_picker->colour = true;
    m_picker->rgb[0] = start.r / 255.0f;
    m_picker->rgb[1] = start.g / 255.0f;
    m_picker->rgb[2] = start.b / 255.0f;
    m_picker->colourDone = std::move(done);
}

void Dialog::OpenFilePicker(const std::string& filter, const std::string& folder, FileResult done)
{
    m_picker = std::make_unique<Picker>();
    m_picker->filters = ParseFilter(filter);
    m_picker->folder = folder.empty() ? std::filesystem::current_path().string() : folder;
    m_picker->fileDone = std::move(done);
}

bool Dialog::PickerOpen() const
{
    return m_picker != nullptr;
}

// The colour as it stands while the user is still choosing; opaque black when no colour picker is
// open.
Colour Dialog::PickerColour() const
{
    if (!m_picker || !m_picker->colour)
        return Colour{};
    const auto byte = [](float channel) { return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); };
    return Colour{byte(m_picker->rgb[0]), byte(m_picker->rgb[1]), byte(m_picker->rgb[2]), 255};
}

void Dialog::FinishColourPicker(bool ok, Colour colour)
{
    if (!m_picker || !m_picker->colour)
        return;
    // The picker goes first: the callback may open the next one.
    const std::unique_ptr<Picker> picker = std::move(m_picker);
    if (picker->colourDone)
        picker->colourDone(ok, colour);
}

void Dialog::FinishFilePicker(bool ok, const std::string& path)
{
    if (!m_picker || m_picker->colour)
        return;
    // Emptying m_picker first lets the callback open another picker, while the local pointer keeps
    // the callback alive until it returns.
    const std::unique_ptr<Picker> picker = std::move(m_picker);
    if (picker->fileDone)
        picker->fileDone(ok, path);
}

void Dialog::OpenPopupMenu(std::vector<MenuItem> items)
{
    m_popupItems = std::move(items);
    // ImGui can open the popup only from inside the dialog's window, so the request waits for
    // DrawPopupMenu. An empty list drops the current menu.
    m_popupOpening = !m_popupItems.empty();
}

void Dialog::DrawPopupMenu()
{
    if (m_popupItems.empty())
        return;
    if (m_popupOpening)
    {
        ImGui::OpenPopup("###popupmenu");
        m_popupOpening = false;
    }
    if (!ImGui::BeginPopup("###popupmenu"))
    {
        // Closed without a pick (a click elsewhere, Escape).
        m_popupItems.clear();
        return;
    }
    const int picked = DrawMenuItems(m_popupItems);
    ImGui::EndPopup();
    // 0 means nothing was picked in this frame, so an item with id 0 could never be reported.
    if (picked != 0)
    {
        m_popupItems.clear();
        PostCommand(picked, kClicked);
    }
}

void Dialog::DrawPicker()
{
    if (!m_picker)
        return;
    Picker& picker = *m_picker;
    // ImGui identifies the popup by the part from "###" on, so OpenPopup and BeginPopupModal must
    // get the same name.
    const char* name = picker.colour ? "Colour###picker" : "Open###picker";
    if (!picker.opened)
    {
        ImGui::OpenPopup(name);
        picker.opened = true;
    }
    ImGui::SetNextWindowSize(ImVec2(picker.colour ? 300.0f : 420.0f, picker.colour ? 330.0f : 360.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    // Only noted while the popup is being drawn: the callback destroys the picker, so it has to
    // wait until EndPopup.
    int finish = 0;  // 1 OK, -1 Cancel
    if (picker.colour)
    {
        ImGui::ColorPicker3("##colour", picker.rgb, ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
    }
    else
    {
        if (!picker.listed)
            picker.List();
        ImGui::TextUnformatted(picker.folder.c_str());
        std::string enter;
        if (ImGui::BeginListBox("##files", ImVec2(-1.0f, 220.0f)))
        {
            // With AllowDoubleClick the line reports both clicks, and the second test lets only
            // the double click through. A single click on a folder does nothing.
            if (ImGui::Selectable("..", false, ImGuiSelectableFlags_AllowDoubleClick) && ImGui::IsMouseDoubleClicked(0))
                enter = "..";
            for (const std::string& folder : picker.folders)
            {
                if (ImGui::Selectable(("[" + folder + "]").c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
                    ImGui::IsMouseDoubleClicked(0))
                    enter = folder;
            }
            for (const std::string& file : picker.files)
            {
                // One click copies the name into the edit field below; a double click also counts
                // as OK.
                if (ImGui::Selectable(file.c_str(), file == picker.fileName, ImGuiSelectableFlags_AllowDoubleClick))
                {
                    picker.fileName = file;
                    if (ImGui::IsMouseDoubleClicked(0))
                        finish = 1;
                }
            }
            ImGui::EndListBox();
        }
        if (!enter.empty())
        {
            std::filesystem::path next = std::filesystem::path(picker.folder) / enter;
            // Resolves the "..", so going up from "/data/maps" shows "/data" and the path does not
            // grow with each step.
            picker.folder = std::filesystem::weakly_canonical(next).string();
            picker.listed = false;
        }
        ImGui::SetNextItemWidth(-1.0f);
        ImGui::InputText("##name", &picker.fileName);
        ImGui::SetNextItemWidth(-1.0f);
        const FileFilter& current = picker.filters[static_cast<size_t>(picker.filterIndex)];
        if (ImGui::BeginCombo("##filter", current.label.c_str()))
        {
            for (size_t i = 0; i < picker.filters.size(); ++i)
            {
                if (ImGui::Selectable(picker.filters[i].label.c_str(), static_cast<int>(i) == picker.filterIndex))
                {
                    picker.filterIndex = static_cast<int>(i);
                    picker.listed = false;
                }
            }
            ImGui::EndCombo();
        }
    }
    if (ImGui::Button("OK", ImVec2(80.0f, 0.0f)))
        finish = 1;
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(80.0f, 0.0f)))
        finish = -1;
    if (finish != 0)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();

    if (finish == 0)
        return;
    if (picker.colour)
    {
        const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        FinishColourPicker(finish > 0, Colour{byte(picker.rgb[0]), byte(picker.rgb[1]), byte(picker.rgb[2]), 255});
    }
    else
    {
        std::string path;
        // OK with an empty name is reported as a cancel. A relative name is taken from the folder
        // shown; an absolute one is used as typed.
        if (finish > 0 && !picker.fileName.empty())
        {
            const std::filesystem::path chosen(picker.fileName);
            path = chosen.is_absolute() ? chosen.string() : (std::filesystem::path(picker.folder) / chosen).string();
        }
        FinishFilePicker(finish > 0 && !path.empty(), path);
    }
}

// Draws one frame of the dialog. Settings for the next window must come before Begin, and hooks
// and queued commands come after End.
void Dialog::Draw()
{
    if (!m_visible)
        return;
    if (m_placeNext)
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(m_x), static_cast<float>(m_y)), ImGuiCond_Always);
    if (m_sizeNext)
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(m_width), static_cast<float>(m_height)), ImGuiCond_Always);
    // The content is larger than the client area by exactly the scroll limits, which makes ImGui's
    // scroll range agree with them.
    ImGui::SetNextWindowContentSize(
        ImVec2(static_cast<float>(ClientWidth() + m_scrollMaxX), static_cast<float>(ClientHeight() + m_scrollMaxY)));
    if (m_front || m_modal)
        ImGui::SetNextWindowFocus();
    if (m_minimiseNext)
        ImGui::SetNextWindowCollapsed(m_minimised, ImGuiCond_Always);
    // Cleared before any handler runs, so a request made during this frame is kept for the next
    // one.
    m_minimiseNext = false;
    m_placeNext = false;
    m_sizeNext = false;
    m_front = false;

    // Without padding, 0, 0 of the client area is the window's edge. It is popped right after
    // Begin so that popups keep their normal padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    bool open = true;
    // The address after "###" is the window's identity: the title can change without making a new
    // window, and dialogs with equal titles stay apart.
    const std::string name = m_title + "###dialog" + std::to_string(reinterpret_cast<uintptr_t>(this));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar;
    if (!m_minimiseBox)
        flags |= ImGuiWindowFlags_NoCollapse;
    if (!m_menus.empty())
        flags |= ImGuiWindowFlags_MenuBar;
    const bool shown = ImGui::Begin(name.c_str(), &open, flags);
    ImGui::PopStyleVar();
    m_drawing = true;
    // The title bar's fold button, or Minimise before this frame.
    if (m_minimiseBox)
        m_minimised = ImGui::IsWindowCollapsed();

    bool moved = false;
    bool resized = false;
    bool activated = false;
    bool userScrolled = false;
    int userX = m_scrollX;
    int userY = m_scrollY;
    // A folded window is not read back, so m_height keeps the unfolded height.
    if (shown)
    {
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        moved = static_cast<int>(pos.x) != m_x || static_cast<int>(pos.y) != m_y;
        resized = static_cast<int>(size.x) != m_width || static_cast<int>(size.y) != m_height;
        m_x = static_cast<int>(pos.x);
        m_y = static_cast<int>(pos.y);
        m_width = static_cast<int>(size.x);
        m_height = static_cast<int>(size.y);

        const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
        activated = focused && !m_focused;
        m_focused = focused;

        // ImGui applies a set offset only at the window's next Begin. Reading it back now would
        // return the old one and pass for scrolling by the user.
        if (m_scrollNext)
        {
            ImGui::SetScrollX(static_cast<float>(m_scrollX));
            ImGui::SetScrollY(static_cast<float>(m_scrollY));
            m_scrollNext = false;
        }
        else
        {
            userX = static_cast<int>(ImGui::GetScrollX());
            userY = static_cast<int>(ImGui::GetScrollY());
            userScrolled = userX != m_scrollX || userY != m_scrollY;
        }
        if (!m_menus.empty() && ImGui::BeginMenuBar())
        {
            const int picked = DrawMenuBarItems(m_menus);
            ImGui::EndMenuBar();
            if (picked != 0)
                PostCommand(picked, kClicked);
        }
        // Relative to the window, below its bars and shifted by the scroll offset; adding the
        // window's position gives the display pixel where the client area starts.
        const ImVec2 start = ImGui::GetCursorStartPos();
        m_originX = static_cast<int>(pos.x + start.x);
        m_originY = static_cast<int>(pos.y + start.y);

        // Goes by index and checks the size each time, so a control added while another draws does
        // not break the loop.
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            Control& control = *m_controls[i];
            if (control.IsVisible())
                control.Draw();
        }
        OnDrawExtra();
        DrawPopupMenu();
        DrawPicker();
    }
    // Needed even when Begin returned false.
    ImGui::End();
    m_drawing = false;

    // Saved before the hooks run, so what is stored is the place and size the window had in this
    // frame.
    if (moved || resized)
        SavePosition();
    if (resized)
        OnSize(m_width, m_height);
    if (activated)
        OnActivate();
    if (userScrolled)
        OnUserScroll(userX, userY);
    Dispatch();
    // ImGui clears open when the title bar's close button is pressed. The commands of this frame
    // are still handled before the dialog closes.
    if (!open)
        OnClose();
}
}
