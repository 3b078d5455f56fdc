/*
 * Ties values owned by the caller to controls on a CInputDialog. A typical Create stores the
 * position and a pointer to the value, makes the controls and ends with WriteToControl, which
 * shows the value; ReadFromControl later copies the controls back into it. The pointer is used
 * without a check, so Create must come first and the value must outlive the widget's use. Numbers
 * pass through the ParameterText helpers, which leave a value alone when its text cannot be read,
 * and fractional sliders share one fixed range of steps.
 */
#include "devtools/ParameterInput.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "devtools/InputDialog.h"
#include "devtools/OrientationControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using platform::gui::CheckBox;
using platform::gui::ComboBox;
using platform::gui::EditField;
using platform::gui::GroupBox;
using platform::gui::Label;
using platform::gui::PushButton;
using platform::gui::Slider;

namespace
{
constexpr size_t kNumberTextLength = 48;
// PrintInt and PrintFloat use buffers one byte longer than this, so printed text is cut at 51
// characters plus its terminator.
constexpr size_t kFormatLength = 51;
constexpr size_t kStringLength = 998;
constexpr int kSliderSteps = 1000000;
// The inverse of kSliderSteps: the two must change together. Position 250000 stands for 0.25.
constexpr float kSliderScale = 0.000001f;
constexpr float kAngleFieldDegreesPerRadian = 180.0f * 0.3183099f;
// Turns typed degrees back into radians, the reverse of the constant above: 90 becomes about
// 1.5708.
constexpr float kAngleFieldRadiansPerDegree = 3.1415925f * 0.0055555557f;

// A format with exactly one conversion, of one of the given letters; a
// format from elsewhere would otherwise read arguments that are not there.
bool FormatTakesOne(const std::string& format, const char* conversions)
{
    // "%.2f%%" passes for the float letters: one conversion, then a literal percent sign that is
    // skipped as a pair. "%d" fails there, and so does a text without a conversion.
    int count = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%')
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Steps over flags, width and precision. A star is not in the list, since it would take an
        // argument of its own, and neither are length letters, so "%*d" and "%ld" are refused.
        while (j < format.size() && std::strchr("-+ #0123456789.", format[j]) != nullptr)
            ++j;
        if (j >= format.size() || std::strchr(conversions, format[j]) == nullptr)
            return false;
        ++count;
        i = j;
    }
    return count == 1;
}

// Returns a format that is fit for PrintInt or PrintFloat. Null counts as empty, which has no
// conversion and so gives the fallback. The text is cut before the check, so a format that loses
// its conversion to the cut is caught as well.
std::string CheckedFormat(const char* format, const char* conversions, const char* fallback)
{
    std::string text = format != nullptr ? format : "";
    if (text.size() > kFormatLength)
        text.resize(kFormatLength);
    if (!FormatTakesOne(text, conversions))
    {
        DebugWarning("ParameterInput: format <%s> does not print one number, using <%s>\n", text.c_str(), fallback);
        return fallback;
    }
    return text;
}

// The formats are checked when the widget is made.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string PrintInt(int value, const std::string& format)
{
    char text[kFormatLength + 1];
    std::snprintf(text, sizeof(text), format.c_str(), value);
    return text;
}

std::string PrintFloat(float value, const std::string& format)
{
    char text[kFormatLength + 1];
    std::snprintf(text, sizeof(text), format.c_str(), static_cast<double>(value));
    return text;
}
#pragma GCC diagnostic pop

// A slider position from steps of its 0 to 1000000 range: a value far
// outside the range (or not a number) stands at the nearer end, as the
// slider itself would put it, instead of wrapping round in the conversion.
int SliderPosition(float steps)
{
    return TruncateClamped(steps, 0, kSliderSteps);
}

std::string Limited(const std::string& text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}
}

namespace ParameterText
{
bool ReadFloat(const std::string& text, float& value, bool commaIsPoint)
{
    std::string number = Limited(text, kNumberTextLength);
    if (commaIsPoint)
        std::replace(number.begin(), number.end(), ',', '.');
    // Read into a local first, so that value changes only on success. An empty text makes sscanf
    // return EOF, which also differs from 1. Text after the number is ignored: "1.5 m" gives 1.5.
    float read = 0.0f;
    if (std::sscanf(number.c_str(), "%f", &read) != 1)
        return false;
    value = read;
    return true;
}

void TrimTrailingZeros(std::string& text)
{
    // Only a fraction has zeros to spare: "100" keeps its own.
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return;
    // So does an exponent: "1.500000e+10" is 1.5e+10, not 1.5e+1.
    const size_t exponent = text.find_first_of("eE", point);
    const std::string tail = exponent == std::string::npos ? std::string() : text.substr(exponent);
    text.resize(exponent == std::string::npos ? text.size() : exponent);
    // "2.000000" shrinks to "2." here and loses its point below, leaving "2"; "1.250000" stops at
    // "1.25".
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    text += tail;
}

std::string WriteFloat(float value, const std::string& format)
{
    // A negative zero (an angle of a turn about nothing) shows as 0.
    std::string text = PrintFloat(value == 0.0f ? 0.0f : value, format);
    TrimTrailingZeros(text);
    return text;
}
}

// The list is emptied, so a second call does nothing. Members such as m_edit are not reset, so the
// widget must not be read or written after this.
void ParameterInput::DestroyControls()
{
    if (m_dialog != nullptr)
    {
        for (platform::gui::Control* control : m_controls)
            m_dialog->DestroyControl(control);
    }
    m_controls.clear();
}

// Ownership moves to the dialog; the widget keeps plain pointers so that DestroyControls can ask
// for their removal. There is one m_dialog for the whole list, so all controls of a widget must go
// to the same dialog.
platform::gui::Control* ParameterInput::Keep(CInputDialog& dialog, std::unique_ptr<platform::gui::Control> control)
{
    m_dialog = &dialog;
    platform::gui::Control* raw = dialog.AddControl(std::move(control));
    m_controls.push_back(raw);
    return raw;
}

int ParameterInput::NextId(CInputDialog& dialog)
{
    return dialog.TakeControlId();
}

void ParameterInputFloat::Create(CInputDialog& dialog, int x, int y, const char* label, float* value, const char* format)
{
    m_x = x;
    m_y = y;
    m_value = value;
    // These are letters that print a double, which is what PrintFloat passes. The format must be
    // settled before WriteToControl prints with it.
    m_format = CheckedFormat(format, "fFeEgG", "%f");
    MakeControl<Label>(dialog, 0, 0, 170, 16, label);
    m_edit = MakeControl<EditField>(dialog, 180, 0, 240, 16);
    WriteToControl();
}

// A field without a readable number leaves the value as it was.
void ParameterInputFloat::ReadFromControl()
{
    ParameterText::ReadFloat(m_edit->Text(), *m_value);
}

void ParameterInputFloat::WriteToControl()
{
    m_edit->SetText(ParameterText::WriteFloat(*m_value, m_format));
}

void ParameterInputInt::Create(CInputDialog& dialog, int x, int y, const char* label, int* value, const char* format)
{
    m_x = x;
    m_y = y;
    m_value = value;
    // These letters take an argument the size of an int, matching PrintInt.
    m_format = CheckedFormat(format, "diuxXo", "%d");
    MakeControl<Label>(dialog, 0, 0, 170, 16, label);
    m_edit = MakeControl<EditField>(dialog, 180, 0, 240, 16);
    WriteToControl();
}

void ParameterInputInt::ReadFromControl()
{
    // Reads decimal digits up to the first other character: "12.9" gives 12. Without a number the
    // old value stays.
    int read = 0;
    if (std::sscanf(Limited(m_edit->Text(), kNumberTextLength).c_str(), "%d", &read) == 1)
        *m_value = read;
}

void ParameterInputInt::WriteToControl()
{
    m_edit->SetText(PrintInt(*m_value, m_format));
}

void ParameterInputBool::Create(CInputDialog& dialog, int x, int y, const char* label, bool* value)
{
    m_x = x;
    m_y = y;
    m_value = value;
    m_box = MakeControl<CheckBox>(dialog, 0, 0, 240, 16, label, true);
    WriteToControl();
}

void ParameterInputBool::ReadFromControl()
{
    *m_value = m_box->IsChecked();
}

void ParameterInputBool::WriteToControl()
{
    m_box->SetChecked(*m_value);
}

void ParameterInputString::Create(CInputDialog& dialog, int x, int y, const char* label, std::string* value)
{
    m_x = x;
    m_y = y;
    m_value = value;
    MakeControl<Label>(dialog, 0, 0, 110, 20, label);
    m_edit = MakeControl<EditField>(dialog, 120, 0, 240, 20);
    WriteToControl();
}

// Unlike the number fields, an empty field is taken as it is and empties the value. Longer text is
// cut at kStringLength.
void ParameterInputString::ReadFromControl()
{
    *m_value = Limited(m_edit->Text(), kStringLength);
}

void ParameterInputString::WriteToControl()
{
    m_edit->SetText(*m_value);
}

void ParameterInputFloatSlider::Create(CInputDialog& dialog, int x, int y, const char* label, float* value, float minimum,
                                       float maximum)
{
    m_x = x;
    m_y = y;
    m_value = value;
    // The limits are stored before WriteToControl, which needs them to place the slider.
    m_min = minimum;
    m_max = maximum;
    MakeControl<Label>(dialog, 0, 2, 170, 18, label);
    m_slider = MakeControl<Slider>(dialog, 80, 0, 240, 26, false);
    m_slider->SetRange(0, kSliderSteps);
    WriteToControl();
}

// With a range of 2 to 6, position 250000 reads as 2 + 4 * 0.25 = 3.
void ParameterInputFloatSlider::ReadFromControl()
{
    *m_value = m_min + (m_max - m_min) * static_cast<float>(m_slider->GetPos()) * kSliderScale;
}

void ParameterInputFloatSlider::WriteToControl()
{
    // An empty range has one place only.
    if (m_max == m_min)
    {
        // This also avoids a division by 0. Reading back gives m_min whatever the position, as the
        // range has no width.
        m_slider->SetPos(0);
        return;
    }
    // The reverse of ReadFromControl: 3 in a range of 2 to 6 gives 1 * 1000000 / 4 = 250000. A
    // value of 9 stands at the upper end, and the next read then brings it down to 6.
    m_slider->SetPos(SliderPosition((*m_value - m_min) * static_cast<float>(kSliderSteps) / (m_max - m_min)));
}

void ParameterInputIntSlider::Create(CInputDialog& dialog, int x, int y, const char* label, int* value, int minimum, int maximum)
{
    m_x = x;
    m_y = y;
    m_value = value;
    MakeControl<Label>(dialog, 0, 2, 170, 18, label);
    m_slider = MakeControl<Slider>(dialog, 80, 0, 240, 30, true);
    // The position is the value itself, without scaling, so the range has to be set before
    // WriteToControl places it.
    m_slider->SetRange(minimum, maximum);
    WriteToControl();
}

void ParameterInputIntSlider::ReadFromControl()
{
    *m_value = m_slider->GetPos();
}

void ParameterInputIntSlider::WriteToControl()
{
    m_slider->SetPos(*m_value);
}

// The value is the index of the chosen entry, not its text. The list is filled before
// WriteToControl selects from it.
void ParameterInputComboBox::Create(CInputDialog& dialog, int x, int y, const char* label, int* value,
                                    const std::vector<std::string>& items)
{
    m_x = x;
    m_y = y;
    m_value = value;
    MakeControl<Label>(dialog, 0, 5, 170, 21, label);
    m_combo = MakeControl<ComboBox>(dialog, 80, 0, 240, 200);
    m_combo->ResetContent();
    for (const std::string& item : items)
        m_combo->AddString(item);
    WriteToControl();
}

void ParameterInputComboBox::ReadFromControl()
{
    *m_value = m_combo->GetCurSel();
}

void ParameterInputComboBox::WriteToControl()
{
    m_combo->SetCurSel(*m_value);
}

void ParameterInputColor::Create(CInputDialog& dialog, int x, int y, const char* label, Color* value)
{
    m_x = x;
    m_y = y;
    m_value = value;
    // Asked once, here: an alpha adds a slider and makes the box 20 taller. Afterwards reading and
    // writing go by m_alpha alone.
    const bool alpha = value->HasAlpha();
    MakeControl<GroupBox>(dialog, 0, 0, 240, alpha ? 70 : 50, label);
    m_channels[0] = MakeControl<EditField>(dialog, 10, 20, 70, 36);
    m_channels[1] = MakeControl<EditField>(dialog, 75, 20, 135, 36);
    m_channels[2] = MakeControl<EditField>(dialog, 140, 20, 200, 36);
    MakeControl<PushButton>(dialog, 214, 20, 230, 36, ">");
    if (alpha)
    {
        MakeControl<Label>(dialog, 10, 42, 70, 58, "Alpha");
        m_alpha = MakeControl<Slider>(dialog, 80, 40, 230, 66, false);
        m_alpha->SetRange(0, kSliderSteps);
    }
    WriteToControl();
}

// Each channel is read on its own, so one unreadable field does not hold back the others. The
// channels are not limited to 0 to 1, while the slider keeps alpha within it: position 500000
// reads as 0.5.
void ParameterInputColor::ReadFromControl()
{
    ParameterText::ReadFloat(m_channels[0]->Text(), m_value->r);
    ParameterText::ReadFloat(m_channels[1]->Text(), m_value->g);
    ParameterText::ReadFloat(m_channels[2]->Text(), m_value->b);
    if (m_alpha != nullptr)
        m_value->a = static_cast<float>(m_alpha->GetPos()) * kSliderScale;
}

void ParameterInputColor::WriteToControl()
{
    m_channels[0]->SetText(ParameterText::WriteFloat(m_value->r, "%f"));
    m_channels[1]->SetText(ParameterText::WriteFloat(m_value->g, "%f"));
    m_channels[2]->SetText(ParameterText::WriteFloat(m_value->b, "%f"));
    if (m_alpha != nullptr)
        m_alpha->SetPos(SliderPosition(m_value->a * static_cast<float>(kSliderSteps)));
}

void ParameterInputVector::Create(CInputDialog& dialog, int x, int y, const char* label, Vector3* value)
{
    m_x = x;
    m_y = y;
    m_value = value;
    MakeControl<GroupBox>(dialog, 0, 0, 240, 50, label);
    m_components[0] = MakeControl<EditField>(dialog, 10, 20, 70, 36);
    m_components[1] = MakeControl<EditField>(dialog, 75, 20, 135, 36);
    m_components[2] = MakeControl<EditField>(dialog, 140, 20, 200, 36);
    MakeControl<PushButton>(dialog, 214, 20, 230, 36, ">")->Enable(false);
    WriteToControl();
}

// Components are independent: fields "1", "x" and "3" turn (0, 5, 0) into (1, 5, 3).
void ParameterInputVector::ReadFromControl()
{
    ParameterText::ReadFloat(m_components[0]->Text(), m_value->x);
    ParameterText::ReadFloat(m_components[1]->Text(), m_value->y);
    ParameterText::ReadFloat(m_components[2]->Text(), m_value->z);
}

void ParameterInputVector::WriteToControl()
{
    m_components[0]->SetText(ParameterText::WriteFloat(m_value->x, "%f"));
    m_components[1]->SetText(ParameterText::WriteFloat(m_value->y, "%f"));
    m_components[2]->SetText(ParameterText::WriteFloat(m_value->z, "%f"));
}

void ParameterInputQuaternion::Create(CInputDialog& dialog, int x, int y, const char* label, Quaternion* value)
{
    m_x = x;
    m_y = y;
    m_value = value;
    MakeControl<GroupBox>(dialog, 0, 0, 240, 110, label);
    // The fields hold the angles about Y, X and Z in that order. SetEditIds below wants X first,
    // hence its swapped indices, and needs these fields to exist already for their ids.
    m_angles[0] = MakeControl<EditField>(dialog, 120, 40, 200, 56);
    m_angles[1] = MakeControl<EditField>(dialog, 120, 60, 200, 76);
    m_angles[2] = MakeControl<EditField>(dialog, 120, 80, 200, 96);
    MakeControl<PushButton>(dialog, 214, 20, 230, 36, ">");
    m_preview = MakeControl<OrientationControl>(dialog, 10, 20, 90, 100);
    // A drag writes its angles into the fields, which decide the value when
    // the drag's apply reads them: otherwise the apply would turn the
    // preview straight back.
    m_preview->SetEditIds(m_angles[1]->Id(), m_angles[0]->Id(), m_angles[2]->Id());
    WriteToControl();
}

// The fields decide when all three can be read; otherwise the preview's orientation is taken
// whole, never a mix of both.
void ParameterInputQuaternion::ReadFromControl()
{
    *m_value = m_preview->GetOrientation();
    float degrees[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
    {
        // The last argument turns off the comma as a decimal point, so "12,5" reads as 12 here.
        if (!ParameterText::ReadFloat(m_angles[i]->Text(), degrees[i], false))
            return;  // the preview's orientation stands
    }
    Matrix3 rotation;
    rotation.FromEulerAnglesYXZ(degrees[0] * kAngleFieldRadiansPerDegree, degrees[1] * kAngleFieldRadiansPerDegree,
                                degrees[2] * kAngleFieldRadiansPerDegree);
    *m_value = QuaternionFromMatrix(rotation);
}

// Fills both the fields and the preview, so that ReadFromControl finds the same turn in either.
// The fields carry six decimals, so a value written and read back returns rounded, and possibly as
// other numbers for the same turn.
void ParameterInputQuaternion::WriteToControl()
{
    float angles[3] = {0.0f, 0.0f, 0.0f};
    QuaternionToMatrix(*m_value).ToEulerAnglesYXZ(angles[0], angles[1], angles[2]);
    for (int i = 0; i < 3; ++i)
        m_angles[i]->SetText(ParameterText::WriteFloat(angles[i] * kAngleFieldDegreesPerRadian, "%f"));
    m_preview->SetOrientation(*m_value);
}

void ParameterInputFilename::Create(CInputDialog& dialog, int x, int y, const char* label, std::string* value,
                                    const char* filter)
{
    m_x = x;
    m_y = y;
    m_value = value;
    // A std::string cannot be built from null, so a missing filter becomes an empty one.
    m_filter = filter != nullptr ? filter : "";
    MakeControl<GroupBox>(dialog, 0, 0, 240, 50, label);
    m_edit = MakeControl<EditField>(dialog, 10, 20, 200, 40);
    MakeControl<PushButton>(dialog, 214, 20, 230, 40, ">");
    WriteToControl();
}

void ParameterInputFilename::ReadFromControl()
{
    *m_value = Limited(m_edit->Text(), kStringLength);
}

void ParameterInputFilename::WriteToControl()
{
    m_edit->SetText(*m_value);
}

// Drops the filter along with the controls; the caller's string keeps its text.
void ParameterInputFilename::DestroyControls()
{
    ParameterInput::DestroyControls();
    m_filter.clear();
}

// Edits no value: it only keeps the two numbers, the object and the name beside the controls. The
// object is held as a plain pointer, and a null name becomes empty.
void ParameterInputButton::Create(CInputDialog& dialog, int x, int y, const char* label, const char* caption, int first,
                                  Object* object, const char* name, int second)
{
    m_x = x;
    m_y = y;
    m_first = first;
    m_second = second;
    m_object = object;
    m_name = name != nullptr ? name : "";
    MakeControl<Label>(dialog, 0, 2, 170, 18, label);
    MakeControl<PushButton>(dialog, 180, 0, 240, 20, caption);
    WriteToControl();
}

void ParameterInputSpacer::Create(CInputDialog& dialog, int x, int y, const char* caption)
{
    m_x = x;
    m_y = y;
    // Both labels carry the caption; the second is centred and lies one pixel inside the first.
    // There is no value behind them, so nothing is written at the end.
    MakeControl<Label>(dialog, 0, 0, 240, 20, caption, Label::Align::Left, true);
    MakeControl<Label>(dialog, 1, 1, 238, 18, caption, Label::Align::Centre);
}
