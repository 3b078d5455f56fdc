/*
 * Stacks editing widgets bound by pointer to the caller's values and carries the edits back to
 * them. Create comes first, as it resets the layout and the callback; each Add call then makes a
 * widget at the current spot, moves the spot down and fits the window around the result. Widgets
 * with a button also leave a record in m_commands, by which OnCommand finds what a click does.
 * Apply goes through the widgets before it calls the callback, while the colour and file pickers
 * write to their value directly.
 */
#include "devtools/InputDialog.h"

#include "core/Color.h"
#include "core/MathUtil.h"
#include "devtools/OrientationControl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using platform::gui::CheckBox;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
// The template's 298 by 214 dialog units in pixels of its 8-point font.
constexpr int kTemplateWidth = 447;
constexpr int kTemplateHeight = 348;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kLayoutLimitY = 800;
constexpr int kSectionLimitY = 500;
constexpr int kSectionGap = 10;
constexpr int kMaxWindowWidth = 800;
constexpr int kMaxWindowHeight = 600;
constexpr int kFrameAllowance = 32;
constexpr int kBottomMargin = 80;
constexpr int kButtonRowOffset = 60;

// Filled on first use with the working folder, unless SetStartupFolder came earlier. An empty text
// counts as not set, so the next call fills it again.
std::string& StartupFolderText()
{
    static std::string folder;
    if (folder.empty())
    {
        // With an error code current_path does not throw; on failure it gives an empty path and
        // the folder becomes "/".
        std::error_code error;
        folder = std::filesystem::current_path(error).string() + "/";
    }
    return folder;
}

std::string& LastFolderText()
{
    static std::string folder;
    return folder;
}

// A colour channel as the picker's byte: channels typed beyond 0 to 1 (or
// not numbers at all) stand at the nearer end instead of wrapping round.
uint8_t PickerByte(float channel)
{
    // For example, a channel of 1.5 gives 382.5 and is held at 255.
    return static_cast<uint8_t>(TruncateClamped(channel * 255.0f, 0, 255));
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        // The casts matter: tolower is undefined for negative values, which a plain char above 127
        // can be.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}
}

CInputDialog::CInputDialog() : CScrollDialog(kTemplateId, "", kTemplateWidth, kTemplateHeight)
{
    // A page can be folded away to its title bar while the level is watched.
    SetMinimiseBox(true);
}

// The widgets take down their controls while the dialog and its control list still exist, since
// the base class is destroyed after this body.
CInputDialog::~CInputDialog()
{
    for (auto& widget : m_widgets)
        widget->DestroyControls();
    m_widgets.clear();
}

bool CInputDialog::Create()
{
    // The places given here are provisional: UpdateLayout moves these three by id once the first
    // row is added.
    Add<PushButton>(kOkId, Rect{0, 0, kButtonWidth, kButtonHeight}, "OK");
    Add<PushButton>(kApplyId, Rect{0, 0, kButtonWidth, kButtonHeight}, "Apply", true);
    Add<CheckBox>(kAutoUpdateId, Rect{0, 0, 90, 16}, "Auto Update");
    return OnInitDialog();
}

// Puts the layout and the control ids back to the start but leaves m_widgets and m_commands alone,
// so it belongs before the first Add call. It also drops the callback, so SetApplyCallback has to
// come after it.
bool CInputDialog::OnInitDialog()
{
    CScrollDialog::OnInitDialog();
    m_x = 20;
    m_y = kColumnTop;
    m_width = kColumnWidth;
    m_largestY = 0;
    m_nextControlId = kFirstControlId;
    m_callback = nullptr;
    m_userData = nullptr;
    // This folder is shared by every parameter dialog, so initialising one sends the next file
    // picker of them all back to the start-up folder.
    LastFolderText() = StartupFolder();
    BringToFront();
    return true;
}

void CInputDialog::SetStartupFolder(const std::string& folder)
{
    StartupFolderText() = folder;
}

const std::string& CInputDialog::StartupFolder()
{
    return StartupFolderText();
}

const std::string& CInputDialog::LastFolder()
{
    return LastFolderText();
}

// The widget lives on the heap, so the returned reference and the pointers in m_commands stay
// valid when the vector grows.
template <class W> W& CInputDialog::NewWidget()
{
    m_widgets.push_back(std::make_unique<W>());
    return static_cast<W&>(*m_widgets.back());
}

void CInputDialog::Advance(int rowHeight)
{
    m_y += rowHeight;
    UpdateLayout();
}

void CInputDialog::Record(int controlId, int action, ParameterInput* widget)
{
    m_commands.push_back(CommandRecord{controlId, action, widget});
}

void CInputDialog::AddFloat(const char* label, float* value, const char* format)
{
    NewWidget<ParameterInputFloat>().Create(*this, m_x, m_y, label, value, format);
    Advance(20);
}

void CInputDialog::AddInt(const char* label, int* value, const char* format)
{
    NewWidget<ParameterInputInt>().Create(*this, m_x, m_y, label, value, format);
    Advance(20);
}

void CInputDialog::AddBool(const char* label, bool* value)
{
    NewWidget<ParameterInputBool>().Create(*this, m_x, m_y, label, value);
    Advance(20);
}

void CInputDialog::AddString(const char* label, std::string* value)
{
    NewWidget<ParameterInputString>().Create(*this, m_x, m_y, label, value);
    Advance(24);
}

void CInputDialog::AddFloatSlider(const char* label, float* value, float minimum, float maximum)
{
    NewWidget<ParameterInputFloatSlider>().Create(*this, m_x, m_y, label, value, minimum, maximum);
    Advance(30);
}

void CInputDialog::AddIntSlider(const char* label, int* value, int minimum, int maximum)
{
    NewWidget<ParameterInputIntSlider>().Create(*this, m_x, m_y, label, value, minimum, maximum);
    Advance(40);
}

void CInputDialog::AddComboBox(const char* label, int* value, const std::vector<std::string>& items)
{
    NewWidget<ParameterInputComboBox>().Create(*this, m_x, m_y, label, value, items);
    Advance(30);
}

void CInputDialog::AddColor(const char* label, Color* value)
{
    // Taken before Create, because the widget draws its control ids from the same counter. With
    // 20000 next, the record below is for 20004, the fifth id drawn, so the offset must follow the
    // order in which the widget makes its controls.
    const int base = m_nextControlId;
    ParameterInputColor& widget = NewWidget<ParameterInputColor>();
    widget.Create(*this, m_x, m_y, label, value);
    Record(base + 4, kPickColour, &widget);
    Advance(value->HasAlpha() ? 80 : 60);
}

void CInputDialog::AddVector(const char* label, Vector3* value)
{
    const int base = m_nextControlId;
    ParameterInputVector& widget = NewWidget<ParameterInputVector>();
    widget.Create(*this, m_x, m_y, label, value);
    // This action falls to the default case in OnCommand, so a click on that control does nothing
    // there.
    Record(base + 4, kNoAction, &widget);
    Advance(60);
}

void CInputDialog::AddQuaternion(const char* label, Quaternion* value)
{
    const int base = m_nextControlId;
    ParameterInputQuaternion& widget = NewWidget<ParameterInputQuaternion>();
    widget.Create(*this, m_x, m_y, label, value);
    Record(base + 5, kNoActionToo, &widget);
    Advance(110);
}

void CInputDialog::AddFilename(const char* label, std::string* value, const char* filter)
{
    const int base = m_nextControlId;
    ParameterInputFilename& widget = NewWidget<ParameterInputFilename>();
    widget.Create(*this, m_x, m_y, label, value, filter);
    Record(base + 2, kPickFile, &widget);
    Advance(54);
}

void CInputDialog::AddButton(const char* label, const char* caption, int first, Object* object, const char* name, int second)
{
    const int base = m_nextControlId;
    ParameterInputButton& widget = NewWidget<ParameterInputButton>();
    widget.Create(*this, m_x, m_y, label, caption, first, object, name, second);
    Record(base + 1, kOpenObject, &widget);
    Advance(24);
}

void CInputDialog::AddObjectButton(const char* label, const char* caption, Object* object, const char* name)
{
    AddButton(label, caption, 0, object, name, 0);
}

void CInputDialog::AddSectionTitle(const char* caption)
{
    // A title does not start low in a column: at 505 it moves to the top of the next one, while at
    // exactly 500 it stays.
    if (m_y > kSectionLimitY)
        NewColumn();
    // The gap parts a section from the rows above it, so it is left out at the top. From 105 the
    // title goes to 115 and the next row to 141.
    if (m_y != kColumnTop)
        m_y += kSectionGap;
    NewWidget<ParameterInputSpacer>().Create(*this, m_x, m_y, caption);
    Advance(26);
}

void CInputDialog::UpdateLayout()
{
    // NewColumn calls back into this method, but with m_y at the column top, so the recursion ends
    // after one level.
    if (m_y > kLayoutLimitY)
        NewColumn();
    // The tallest column decides the height. After a first column that ended at 810, m_y is 5 and
    // h is 810 + 80 = 890.
    const int h = std::max(m_y, m_largestY) + kBottomMargin;
    // Only the height is capped. Two columns with h at 890 give a window of 592 by 600, and the
    // rest is reached by scrolling.
    if (m_width < kMaxWindowWidth && h < kMaxWindowHeight)
        SetSize(m_width + kFrameAllowance, h + kFrameAllowance);
    else
        SetSize(m_width + kFrameAllowance, kMaxWindowHeight);
    SetContentRect(Rect{0, 0, m_width, h});
    // The bars follow the new contents at once, also when the window kept
    // its size: otherwise the last widgets could not be scrolled to.
    SetupScrollBars();

    // Keeps each control's size and passes over one that has not been made.
    const auto moveTo = [this](int id, int left, int top) {
        if (platform::gui::Control* control = FindControl(id))
        {
            const Rect& r = control->GetRect();
            control->Move(Rect{left, top, left + r.Width(), top + r.Height()});
        }
    };
    // The margin of 80 less the offset of 60 puts this row 20 pixels below the end of the tallest
    // column.
    moveTo(kAutoUpdateId, 10, h - kButtonRowOffset);
    moveTo(kOkId, m_width - 100, h - kButtonRowOffset);
    moveTo(kApplyId, m_width - 180, h - kButtonRowOffset);
}

void CInputDialog::NewColumn()
{
    // Must come before m_y is reset, or the height of the finished column would be lost.
    m_largestY = std::max(m_largestY, m_y);
    m_width += kColumnWidth;
    m_x += kColumnWidth;
    m_y = kColumnTop;
    UpdateLayout();
}

void CInputDialog::SetApplyCallback(ApplyCallback callback, void* userData)
{
    m_callback = callback;
    m_userData = userData;
}

void CInputDialog::Apply()
{
    for (auto& widget : m_widgets)
    {
        widget->ReadFromControl();
        // Writing back shows the value as it was stored, which may differ from what was typed.
        widget->WriteToControl();
    }
    // Called after the loop, so the callback sees the complete set of new values.
    if (m_callback != nullptr)
        m_callback(m_userData);
}

void CInputDialog::OnOK()
{
    Show(false);
}

void CInputDialog::RefreshControls()
{
    for (auto& widget : m_widgets)
        widget->WriteToControl();
}

// Picks up values changed elsewhere while another window was active.
void CInputDialog::OnActivate()
{
    RefreshControls();
}

void CInputDialog::OnCommand(int id, int code)
{
    if (code == platform::gui::kClicked)
    {
        for (const CommandRecord& record : m_commands)
        {
            if (record.controlId != id)
                continue;
            switch (record.action)
            {
            case kPickColour: PickColor(static_cast<ParameterInputColor&>(*record.widget)); break;
            case kPickFile: PickFile(static_cast<ParameterInputFilename&>(*record.widget)); break;
            case kOpenObject:
                if (m_owner != nullptr)
                {
                    const auto& button = static_cast<const ParameterInputButton&>(*record.widget);
                    m_owner->OpenObjectSettings(button.GetObject(), button.GetName().c_str());
                }
                break;
            default: break;
            }
            // Leaves the loop, so just the first record with this id acts.
            break;
        }
        if (id == kApplyId)
            Apply();
        else if (id == kOkId)
            OnOK();
    }
    CScrollDialog::OnCommand(id, code);
}

void CInputDialog::OnNotify(int id, int code)
{
    if (id == OrientationControl::kDragNotifyId)
    {
        // A drag applies the whole dialog at once, callback included, without a click on Apply.
        Apply();
        return;
    }
    CScrollDialog::OnNotify(id, code);
}

void CInputDialog::PickColor(ParameterInputColor& widget)
{
    // Takes over what was typed but not yet applied, so the picker starts from the colour on show.
    widget.ReadFromControl();
    Color* colour = widget.Value();
    const platform::gui::Colour start{PickerByte(colour->r), PickerByte(colour->g), PickerByte(colour->b), 255};
    // The picker answers through this bare pointer, so the widget has to live until then.
    ParameterInputColor* target = &widget;
    OpenColourPicker(start, [target](bool ok, platform::gui::Colour chosen) {
        if (!ok)
            return;
        // Only red, green and blue are taken; the 255 passed in as alpha is not used from the
        // answer. The apply callback is not called here.
        target->Value()->SetRGBBytes(chosen.r, chosen.g, chosen.b);
        target->WriteToControl();
    });
}

void CInputDialog::PickFile(ParameterInputFilename& widget)
{
    widget.ReadFromControl();
    ParameterInputFilename* target = &widget;
    OpenFilePicker(widget.Filter(), LastFolder(),
                   [this, target](bool ok, const std::string& path) { FilePicked(*target, ok, path); });
}

// With the start-up folder "C:/game/", picking "C:/Game/data/a.txt" stores "data\a.txt", as case
// is ignored in the prefix. A path outside that folder is stored whole with its separators
// unchanged. A cancelled picker changes neither the value nor the last folder.
void CInputDialog::FilePicked(ParameterInputFilename& widget, bool ok, const std::string& fullPath)
{
    if (!ok)
        return;
    const std::string& startup = StartupFolder();
    std::string stored;
    if (StartsWithNoCase(fullPath, startup))
    {
        // The engine's own paths are in Windows form.
        stored = fullPath.substr(startup.size());
        std::replace(stored.begin(), stored.end(), '/', '\\');
    }
    else
        stored = fullPath;
    *widget.Value() = stored;
    const size_t slash = fullPath.find_last_of("/\\");
    // The separator is kept, so the example leaves "C:/Game/data/"; a path without one leaves an
    // empty folder.
    LastFolderText() = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    widget.WriteToControl();
}
