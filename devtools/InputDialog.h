#pragma once

#include "devtools/ParameterInput.h"
#include "devtools/ScrollDialog.h"

#include <memory>
#include <string>
#include <vector>

class Object;

// The one who opens nested objects of a parameter dialog in dialogs of their
// own (the object settings dialog).
class InputDialogOwner
{
public:
    virtual ~InputDialogOwner() = default;
    virtual void OpenObjectSettings(Object* object, const char* name) = 0;
};

// The generated parameter dialog: one input widget per parameter, stacked in
// columns 280 pixels wide. "Apply" copies every widget into its value and
// calls the owner's callback; "OK" only hides the dialog.
class CInputDialog : public CScrollDialog
{
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kOkId = 1002;
    static constexpr int kApplyId = 1003;
    static constexpr int kAutoUpdateId = 1052;
    static constexpr int kFirstControlId = 20000;
    static constexpr int kColumnWidth = 280;
    static constexpr int kColumnTop = 5;

    // What a click on a widget's button does.
    enum Action
    {
        kPickColour = 1,
        kNoAction = 2,
        kPickFile = 3,
        kOpenObject = 4,
        kNoActionToo = 5,
    };
    struct CommandRecord
    {
        int controlId;
        int action;
        ParameterInput* widget;
    };

    using ApplyCallback = void (*)(void* userData);

    CInputDialog();
    ~CInputDialog() override;

    // Makes the template's controls and initialises the dialog.
    bool Create();
    bool OnInitDialog() override;

    void AddFloat(const char* label, float* value, const char* format);
    void AddInt(const char* label, int* value, const char* format);
    void AddBool(const char* label, bool* value);
    void AddString(const char* label, std::string* value);
    void AddFloatSlider(const char* label, float* value, float minimum, float maximum);
    void AddIntSlider(const char* label, int* value, int minimum, int maximum);
    void AddComboBox(const char* label, int* value, const std::vector<std::string>& items);
    void AddColor(const char* label, Color* value);
    void AddVector(const char* label, Vector3* value);
    void AddQuaternion(const char* label, Quaternion* value);
    void AddFilename(const char* label, std::string* value, const char* filter);
    void AddButton(const char* label, const char* caption, int first, Object* object, const char* name, int second);
    void AddObjectButton(const char* label, const char* caption, Object* object, const char* name);
    void AddSectionTitle(const char* caption);

    void SetApplyCallback(ApplyCallback callback, void* userData);
    void SetOwner(InputDialogOwner* owner) { m_owner = owner; }

    void Apply();
    void OnOK();
    void RefreshControls();
    void PickColor(ParameterInputColor& widget);
    void PickFile(ParameterInputFilename& widget);
    // The end of the file picker: the bound text becomes the path, relative
    // to the start-up folder when it lies inside it.
    void FilePicked(ParameterInputFilename& widget, bool ok, const std::string& fullPath);

    // The next control id, taken by a widget for each control it makes.
    int TakeControlId() { return m_nextControlId++; }
    int NextControlId() const { return m_nextControlId; }

    const std::vector<std::unique_ptr<ParameterInput>>& Widgets() const { return m_widgets; }
    const std::vector<CommandRecord>& CommandTable() const { return m_commands; }
    int LayoutX() const { return m_x; }
    int LayoutY() const { return m_y; }
    int LayoutWidth() const { return m_width; }
    int LargestY() const { return m_largestY; }

    // The working folder when the program started, with a trailing
    // separator: file paths picked in the dialogs are kept relative to it.
    static void SetStartupFolder(const std::string& folder);
    static const std::string& StartupFolder();
    // The folder of the file picked last.
    static const std::string& LastFolder();

protected:
    void OnCommand(int id, int code) override;
    void OnNotify(int id, int code) override;
    void OnActivate() override;

private:
    template <class W> W& NewWidget();
    void Advance(int rowHeight);
    void Record(int controlId, int action, ParameterInput* widget);
    void UpdateLayout();
    void NewColumn();

    std::vector<std::unique_ptr<ParameterInput>> m_widgets;
    std::vector<CommandRecord> m_commands;
    int m_x = 20;
    int m_y = kColumnTop;
    int m_width = kColumnWidth;
    int m_largestY = 0;
    int m_nextControlId = kFirstControlId;
    ApplyCallback m_callback = nullptr;
    void* m_userData = nullptr;
    InputDialogOwner* m_owner = nullptr;
};
