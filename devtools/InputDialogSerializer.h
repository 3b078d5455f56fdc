#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Vector3.h"

#include <deque>
#include <string>
#include <vector>

class CInputDialog;

// One parameter, section boundary or nested object seen by the dialog
// serializer; the dialog's widgets edit the values stored here.
struct DialogEntry
{
    enum Kind
    {
        kFloat = 0,
        kInt = 1,
        kBool = 2,
        kColour = 3,
        kVector = 4,
        kString = 5,
        kQuaternion = 6,
        kObject = 7,
    };

    int kind = kInt;
    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;
    ::Color colourValue{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 vectorValue;
    ::Quaternion quaternionValue;
    std::string textValue;
    std::string name;
};

// A hint as given, with the section depth it was given at.
struct DialogHint
{
    std::string text;
    int depth = 0;
};

// The serializer that turns an object's description of its parameters into
// a parameter dialog (writing) and later hands the edited values back to the
// object through the same description (reading). Hints given before a
// parameter choose its widget and whether it shows.
class InputDialogSerializer : public Serializer
{
public:
    static constexpr const char* kSectionMarker = "*SECTION*";
    static constexpr const char* kSectionEndMarker = "*SECTIONEND*";

    explicit InputDialogSerializer(CInputDialog* dialog);

    void SetWriting(bool writing) { m_writing = writing; }
    bool IsWriting() override { return m_writing; }
    // Back to the first entry for a reading pass; hints and the changed flag
    // are cleared.
    void Rewind();
    bool WasChanged() const { return m_changed; }

    void Quaternion(const char* key, ::Quaternion* value) override;
    void Color(const char* key, ::Color* value) override;
    void Vector(const char* key, Vector3* value) override;
    void String(const char* key, std::string* value) override;
    void Bool(const char* key, bool* value) override;
    void Float(const char* key, float* value) override;
    void Int(const char* key, int* value) override;
    void SerializeObject(const char* key, Object* object) override;
    void BeginSection(const char* type, const char* name) override;
    void EndSection() override;
    void Hint(const char* hint, const char* argument) override;

    // Moves the read cursor onto the entry named key in the current section;
    // false (logged, cursor kept) when there is none.
    bool FindEntry(const char* key);
    // The index of the first hint with that option that applies at the
    // current depth, -1 when none does.
    int HasOption(const char* word) const;
    void PruneHints();

    const std::deque<DialogEntry>& Entries() const { return m_entries; }
    const std::vector<DialogHint>& Hints() const { return m_hints; }
    size_t Cursor() const { return m_cursor; }
    int Depth() const { return m_depth; }

private:
    DialogEntry& Append(int kind, const char* key);
    // The entry under the cursor after a successful FindEntry, which the
    // cursor then leaves; null when the key is not found.
    const DialogEntry* Take(const char* key);

    CInputDialog* m_dialog;
    bool m_writing = false;
    // Entries never move: the widgets point into them.
    std::deque<DialogEntry> m_entries;
    size_t m_cursor = 0;
    std::vector<DialogHint> m_hints;
    bool m_changed = false;
    int m_depth = 0;
};
