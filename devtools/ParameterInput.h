#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/gui/GuiControls.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CInputDialog;
class Object;
class OrientationControl;

// One parameter in a parameter dialog: a few controls placed at (x, y) and
// bound to a value that lives outside the dialog. WriteToControl shows the
// value, ReadFromControl takes the controls' contents back into it.
class ParameterInput
{
public:
    virtual ~ParameterInput() = default;
    ParameterInput(const ParameterInput&) = delete;
    ParameterInput& operator=(const ParameterInput&) = delete;

    virtual void ReadFromControl() = 0;
    virtual void WriteToControl() = 0;
    // Removes the widget's controls from the dialog.
    virtual void DestroyControls();

    // The controls in creation order.
    const std::vector<platform::gui::Control*>& Controls() const { return m_controls; }

protected:
    ParameterInput() = default;
    // Creates a control of the widget at (left, top)-(right, bottom) from the
    // widget's corner, with the dialog's next control id.
    template <class T, class... Args>
    T* MakeControl(CInputDialog& dialog, int left, int top, int right, int bottom, Args&&... args);

    int m_x = 0;
    int m_y = 0;

private:
    platform::gui::Control* Keep(CInputDialog& dialog, std::unique_ptr<platform::gui::Control> control);
    int NextId(CInputDialog& dialog);
    CInputDialog* m_dialog = nullptr;
    std::vector<platform::gui::Control*> m_controls;
};

template <class T, class... Args>
T* ParameterInput::MakeControl(CInputDialog& dialog, int left, int top, int right, int bottom, Args&&... args)
{
    const platform::gui::Rect rect{m_x + left, m_y + top, m_x + right, m_y + bottom};
    auto control = std::make_unique<T>(NextId(dialog), rect, std::forward<Args>(args)...);
    return static_cast<T*>(Keep(dialog, std::move(control)));
}

class ParameterInputFloat : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, float* value, const char* format);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    float* m_value = nullptr;
    std::string m_format;
    platform::gui::EditField* m_edit = nullptr;
};

class ParameterInputInt : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, int* value, const char* format);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    int* m_value = nullptr;
    std::string m_format;
    platform::gui::EditField* m_edit = nullptr;
};

class ParameterInputBool : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, bool* value);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    bool* m_value = nullptr;
    platform::gui::CheckBox* m_box = nullptr;
};

class ParameterInputString : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, std::string* value);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    std::string* m_value = nullptr;
    platform::gui::EditField* m_edit = nullptr;
};

class ParameterInputFloatSlider : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, float* value, float minimum, float maximum);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    float* m_value = nullptr;
    float m_min = 0.0f;
    float m_max = 1.0f;
    platform::gui::Slider* m_slider = nullptr;
};

class ParameterInputIntSlider : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, int* value, int minimum, int maximum);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    int* m_value = nullptr;
    platform::gui::Slider* m_slider = nullptr;
};

class ParameterInputComboBox : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, int* value, const std::vector<std::string>& items);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    int* m_value = nullptr;
    platform::gui::ComboBox* m_combo = nullptr;
};

class ParameterInputColor : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, Color* value);
    void ReadFromControl() override;
    void WriteToControl() override;
    Color* Value() const { return m_value; }

private:
    Color* m_value = nullptr;
    platform::gui::EditField* m_channels[3] = {nullptr, nullptr, nullptr};
    platform::gui::Slider* m_alpha = nullptr;
};

class ParameterInputVector : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, Vector3* value);
    void ReadFromControl() override;
    void WriteToControl() override;

private:
    Vector3* m_value = nullptr;
    platform::gui::EditField* m_components[3] = {nullptr, nullptr, nullptr};
};

class ParameterInputQuaternion : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, Quaternion* value);
    void ReadFromControl() override;
    void WriteToControl() override;
    OrientationControl* Preview() const { return m_preview; }

private:
    Quaternion* m_value = nullptr;
    platform::gui::EditField* m_angles[3] = {nullptr, nullptr, nullptr};  // about Y, X and Z
    OrientationControl* m_preview = nullptr;
};

class ParameterInputFilename : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, std::string* value, const char* filter);
    void ReadFromControl() override;
    void WriteToControl() override;
    void DestroyControls() override;
    std::string* Value() const { return m_value; }
    const std::string& Filter() const { return m_filter; }

private:
    std::string* m_value = nullptr;
    std::string m_filter;
    platform::gui::EditField* m_edit = nullptr;
};

// A push button that opens an object's own parameter dialog.
class ParameterInputButton : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* label, const char* caption, int first, Object* object,
                const char* name, int second);
    void ReadFromControl() override {}
    void WriteToControl() override {}
    Object* GetObject() const { return m_object; }
    const std::string& GetName() const { return m_name; }
    int First() const { return m_first; }
    int Second() const { return m_second; }

private:
    int m_first = 0;
    int m_second = 0;
    Object* m_object = nullptr;
    std::string m_name;
};

// A section title: a white frame with the caption centred in it.
class ParameterInputSpacer : public ParameterInput
{
public:
    void Create(CInputDialog& dialog, int x, int y, const char* caption);
    void ReadFromControl() override {}
    void WriteToControl() override {}
};

// The number rules of the edit fields, shared with the dialog's pickers.
namespace ParameterText
{
// The first 48 characters, commas taken as decimal points, read as "%f";
// false (value untouched) when the text does not start with a number.
bool ReadFloat(const std::string& text, float& value, bool commaIsPoint = true);
// Printed with the format (at most 51 characters) and trailing zeros of
// the fraction removed: 1.500000 gives 1.5, 2.000000 gives 2.
std::string WriteFloat(float value, const std::string& format);
void TrimTrailingZeros(std::string& text);
}
