/*
 * Turns the calls an object makes in Serialize into dialog widgets, then replays the same calls to
 * hand the edited values back. When writing, each value becomes an entry in m_entries and the
 * shown widgets point at it; when reading, after Rewind, m_cursor walks those entries and Take
 * finds values by name. Both passes must make the same calls with the same hints in the same
 * order, as sections and nested objects are matched by position. Hints wait in m_hints with their
 * depth, are asked for through HasOption and are dropped by PruneHints.
 */
#include "devtools/InputDialogSerializer.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "devtools/InputDialog.h"

#include <cstring>

namespace
{
// Equals 180 / kDialogPi rather than 180 over exact pi, so the two conversions in Float cancel out
// apart from rounding. Changing one constant alone would shift an angle on each round trip.
constexpr double kDegreesPerRadian = 57.29578226691561;
constexpr float kDialogPi = 3.1415925f;
constexpr float kOneOver180 = 0.005555555555555556f;

// How far a hint reaches from the depth it was given at. Admits says where it applies, Keeps
// whether it outlives the value just handled: a Section hint survives values of nested sections
// without applying to them.
enum class Scope
{
    None,
    Once,
    Section,
    Children,
    Child,
};

struct ParsedHint
{
    Scope scope = Scope::None;
    std::string option;  // empty: the hint matches nothing
};

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// The first word is the scope if it is in the table, otherwise it is the option: "section angle"
// gives Section and "angle", "combobox [Low]" gives None and "combobox". Later words are not
// stored, so ComboItems and FileFilterOf go back to the full text.
ParsedHint ParseHint(const std::string& text)
{
    const std::vector<std::string> tokens = Tokens(text);
    ParsedHint parsed;
    if (tokens.empty())
        return parsed;
    static const std::pair<const char*, Scope> kScopes[] = {
        {"once", Scope::Once}, {"section", Scope::Section}, {"children", Scope::Children}, {"child", Scope::Child}};
    for (const auto& [word, scope] : kScopes)
    {
        if (tokens[0] == word)
        {
            parsed.scope = scope;
            if (tokens.size() > 1)
                parsed.option = tokens[1];
            return parsed;
        }
    }
    parsed.option = tokens[0];
    return parsed;
}

// For a hint given at depth 1, Section covers depth 1, Children depth 1 and deeper, Child depth 2
// alone.
bool Admits(Scope scope, int hintDepth, int depth)
{
    switch (scope)
    {
    case Scope::None:
    case Scope::Once: return true;
    case Scope::Section: return depth == hintDepth;
    case Scope::Children: return depth >= hintDepth;
    case Scope::Child: return depth == hintDepth + 1;
    }
    return false;
}

// For a hint given at depth 1, a value at depth 2 keeps the three scoped kinds, a value at depth 1
// ends only Children among them, and one at depth 0 ends them all.
bool Keeps(Scope scope, int hintDepth, int depth)
{
    switch (scope)
    {
    case Scope::None:
    case Scope::Once: return false;
    case Scope::Section: return depth >= hintDepth;
    case Scope::Children: return depth > hintDepth;
    case Scope::Child: return depth >= hintDepth;
    }
    return false;
}

// A text shorter than the prefix does not match. The end marker is not taken for a section marker,
// as the two differ at the ninth character.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "combobox [Low][Med][High]": the non-empty pieces after the first "[".
std::vector<std::string> ComboItems(const std::string& hint)
{
    std::vector<std::string> items;
    const size_t open = hint.find('[');
    if (open == std::string::npos)
        return items;
    std::string piece;
    for (size_t i = open + 1; i < hint.size(); ++i)
    {
        // Either bracket ends a piece, so the brackets have to touch: a space between "]" and "["
        // would become an item of its own.
        if (hint[i] == '[' || hint[i] == ']')
        {
            if (!piece.empty())
                items.push_back(piece);
            piece.clear();
        }
        else
            piece += hint[i];
    }
    if (!piece.empty())
        items.push_back(piece);
    return items;
}

// "filename [Geometry|*.dff]": the text between the first "[" and the last
// "]", closed with the two bars that end a picker filter.
std::string FileFilterOf(const std::string& hint)
{
    const size_t open = hint.find('[');
    if (open == std::string::npos)
        return "All|*.*||";
    // In the example above "[" is at 9 and "]" at 24, so 14 characters are taken, giving
    // "Geometry|*.dff||". Without a closing bracket the rest of the hint is used.
    const size_t close = hint.rfind(']');
    const size_t end = close == std::string::npos || close < open ? hint.size() : close;
    return hint.substr(open + 1, end - open - 1) + "||";
}

std::string Unresolved(const std::string& path)
{
    return FileSystem::Instance()->UnresolvePath(path);
}
}

InputDialogSerializer::InputDialogSerializer(CInputDialog* dialog) : m_dialog(dialog) {}

// The entries stay because they hold the edited values. m_depth stays too, which relies on the
// earlier pass having closed each section it opened.
void InputDialogSerializer::Rewind()
{
    m_cursor = 0;
    m_hints.clear();
    m_changed = false;
}

void InputDialogSerializer::Hint(const char* hint, const char* /*argument*/)
{
    const std::string text = hint != nullptr ? hint : "";
    m_hints.push_back(DialogHint{text, m_depth});
    // Counts only as the first word. The flag outlives the hint: PruneHints drops the hint, but
    // only Rewind clears the flag.
    const std::vector<std::string> tokens = Tokens(text);
    if (!tokens.empty() && tokens[0] == "changed")
        m_changed = true;
}

// The index holds until PruneHints rebuilds m_hints, so callers use it before that.
int InputDialogSerializer::HasOption(const char* word) const
{
    for (size_t i = 0; i < m_hints.size(); ++i)
    {
        const ParsedHint parsed = ParseHint(m_hints[i].text);
        if (!parsed.option.empty() && parsed.option == word && Admits(parsed.scope, m_hints[i].depth, m_depth))
            return static_cast<int>(i);
    }
    return -1;
}

// The value methods call this last, so an unscoped hint ends with the next value. BeginSection
// does not call it: such a hint can affect a title and still reach the first value inside.
void InputDialogSerializer::PruneHints()
{
    std::vector<DialogHint> kept;
    for (const DialogHint& hint : m_hints)
    {
        if (Keeps(ParseHint(hint.text).scope, hint.depth, m_depth))
            kept.push_back(hint);
    }
    m_hints = std::move(kept);
}

DialogEntry& InputDialogSerializer::Append(int kind, const char* key)
{
    DialogEntry& entry = m_entries.emplace_back();
    entry.kind = kind;
    entry.name = key != nullptr ? key : "";
    return entry;
}

// With both passes in step the entry under the cursor matches at once, which also reads repeated
// names in their order. Otherwise the first entry of that name in the section is taken, even one
// behind the cursor.
bool InputDialogSerializer::FindEntry(const char* key)
{
    const std::string name = key != nullptr ? key : "";
    if (m_cursor < m_entries.size() && m_entries[m_cursor].name == name)
        return true;
    if (!m_entries.empty())
    {
        // The current section as seen from the cursor: back to the nearest
        // section marker, then forwards to the section's end.
        size_t start = 0;
        // The clamp covers a cursor past the last entry, and testing i before lowering it lets an
        // unsigned index reach 0: with 5 entries and the cursor at 5, the body sees 4 down to 0.
        for (size_t i = std::min(m_cursor, m_entries.size() - 1) + 1; i-- > 0;)
        {
            if (StartsWith(m_entries[i].name, kSectionMarker))
            {
                start = i + 1;
                break;
            }
        }
        for (size_t i = start; i < m_entries.size(); ++i)
        {
            if (StartsWith(m_entries[i].name, kSectionEndMarker))
                break;
            if (m_entries[i].name == name)
            {
                m_cursor = i;
                return true;
            }
        }
    }
    DebugPrintf("InputDialogSerializer: FindEntry <%s> not found\n", name.c_str());
    return false;
}

// The pointer stays valid since reading adds no entries. On null the value methods leave the
// object's value as it was.
const DialogEntry* InputDialogSerializer::Take(const char* key)
{
    if (!FindEntry(key))
        return nullptr;
    return &m_entries[m_cursor++];
}

// The entry is appended before "hide" is checked, here and in the other value methods, so a hidden
// value is still found when reading.
void InputDialogSerializer::Float(const char* key, float* value)
{
    const bool angle = HasOption("angle") >= 0;
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kFloat, key);
        // Degrees also when hidden: the reading pass turns them back.
        entry.floatValue = angle ? static_cast<float>(*value * kDegreesPerRadian) : *value;
        if (HasOption("hide") < 0)
            m_dialog->AddFloat(key, &entry.floatValue, "%f");
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = angle ? entry->floatValue * kDialogPi * kOneOver180 : entry->floatValue;
    }
    PruneHints();
}

void InputDialogSerializer::Int(const char* key, int* value)
{
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kInt, key);
        entry.intValue = *value;
        if (HasOption("hide") < 0)
        {
            const int combo = HasOption("combobox");
            if (combo >= 0)
                m_dialog->AddComboBox(key, &entry.intValue, ComboItems(m_hints[static_cast<size_t>(combo)].text));
            else
                m_dialog->AddInt(key, &entry.intValue, "%d");
        }
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = entry->intValue;
    }
    PruneHints();
}

void InputDialogSerializer::Bool(const char* key, bool* value)
{
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kBool, key);
        entry.boolValue = *value;
        if (HasOption("hide") < 0)
            m_dialog->AddBool(key, &entry.boolValue);
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = entry->boolValue;
    }
    PruneHints();
}

// Both passes need the filename hint: a shown path is unresolved before it reaches the widget, and
// the text is unresolved on reading even if the entry was hidden.
void InputDialogSerializer::String(const char* key, std::string* value)
{
    const int filename = HasOption("filename");
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kString, key);
        entry.textValue = *value;
        if (HasOption("hide") < 0)
        {
            if (filename >= 0)
            {
                const std::string filter = FileFilterOf(m_hints[static_cast<size_t>(filename)].text);
                entry.textValue = Unresolved(entry.textValue);
                m_dialog->AddFilename(key, &entry.textValue, filter.c_str());
            }
            else
                m_dialog->AddString(key, &entry.textValue);
        }
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = filename >= 0 ? Unresolved(entry->textValue) : entry->textValue;
    }
    PruneHints();
}

void InputDialogSerializer::Vector(const char* key, Vector3* value)
{
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kVector, key);
        entry.vectorValue = *value;
        if (HasOption("hide") < 0)
            m_dialog->AddVector(key, &entry.vectorValue);
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = entry->vectorValue;
    }
    PruneHints();
}

void InputDialogSerializer::Color(const char* key, ::Color* value)
{
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kColour, key);
        entry.colourValue = *value;
        if (HasOption("hide") < 0)
            m_dialog->AddColor(key, &entry.colourValue);
    }
    else if (const DialogEntry* entry = Take(key))
    {
        // Copied by channel instead of assigned whole, so a target without alpha is not given the
        // entry's alpha.
        value->SetRGB(entry->colourValue.r, entry->colourValue.g, entry->colourValue.b);
        if (value->HasAlpha())
            value->SetAlpha(entry->colourValue.a);
    }
    PruneHints();
}

void InputDialogSerializer::Quaternion(const char* key, ::Quaternion* value)
{
    if (m_writing)
    {
        DialogEntry& entry = Append(DialogEntry::kQuaternion, key);
        entry.quaternionValue = *value;
        if (HasOption("hide") < 0)
            m_dialog->AddQuaternion(key, &entry.quaternionValue);
    }
    else if (const DialogEntry* entry = Take(key))
    {
        *value = entry->quaternionValue;
    }
    PruneHints();
}

void InputDialogSerializer::SerializeObject(const char* key, Object* object)
{
    // Asked before the nested Serialize, whose values prune the hints.
    const bool popup = HasOption("popup") >= 0;
    if (m_writing)
    {
        // Added even for a null or hidden object, so the reading pass has an entry to step over.
        // Without "popup" the object's own entries follow it.
        Append(DialogEntry::kObject, key);
        if (!popup)
        {
            if (object != nullptr)
                object->Serialize(*this, key);
        }
        else if (HasOption("hide") < 0)
            m_dialog->AddObjectButton(key, "Settings", object, key);
    }
    else
    {
        // Steps by position without comparing the key, so earlier calls must have left the cursor
        // on the object's entry.
        if (m_cursor < m_entries.size())
            ++m_cursor;
        if (!popup && object != nullptr)
            object->Serialize(*this, key);
    }
    PruneHints();
}

void InputDialogSerializer::BeginSection(const char* type, const char* name)
{
    const std::string typeText = type != nullptr ? type : "";
    const std::string nameText = name != nullptr ? name : "";
    if (m_writing)
    {
        // Type "Light Mapper" gives the entry "*SECTION*Light Mapper"; with the name "Tool" the
        // caption is "Tool - Light Mapper". The entry is needed even when the title is hidden,
        // because reading looks for it.
        Append(DialogEntry::kInt, (kSectionMarker + typeText).c_str());
        const std::string caption = nameText.empty() ? typeText : nameText + " - " + typeText;
        if (HasOption("hide") < 0 && HasOption("notitle") < 0)
            m_dialog->AddSectionTitle(caption.c_str());
    }
    else
    {
        // Stops at the next section marker whatever its type, passing over entries left unread.
        while (m_cursor < m_entries.size() && !StartsWith(m_entries[m_cursor].name, kSectionMarker))
            ++m_cursor;
        if (m_cursor < m_entries.size())
            ++m_cursor;
    }
    // Raised last, so hints for the title are judged at the outer depth.
    ++m_depth;
}

void InputDialogSerializer::EndSection()
{
    if (m_writing)
        Append(DialogEntry::kInt, kSectionEndMarker);
    else
    {
        while (m_cursor < m_entries.size() && m_entries[m_cursor].name != kSectionEndMarker)
            ++m_cursor;
        if (m_cursor < m_entries.size())
            ++m_cursor;
    }
    --m_depth;
    // A scoped hint given inside the section that ends here is over with it,
    // even when no value follows before the next section opens at its depth.
    std::erase_if(m_hints, [this](const DialogHint& hint) {
        // m_depth is already the outer depth: when a section at depth 2 ends it is 1, and only
        // hints given at 2 or deeper can go.
        if (hint.depth <= m_depth)
            return false;
        const Scope scope = ParseHint(hint.text).scope;
        // Unscoped and "once" hints stay, waiting for the next value at whatever depth.
        return scope != Scope::None && scope != Scope::Once;
    });
}
