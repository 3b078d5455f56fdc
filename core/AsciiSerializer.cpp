/*
 * Writes and reads objects as indented text made of bracketed sections and quoted keys, with one
 * method per value type serving both directions. When writing, a call prints its lines straight to
 * the file. When reading, the constructor turns the text into a flat list of entries tagged with
 * their nesting depth, and later calls move one shared cursor through that list. Reads in the
 * written order match at the cursor; others search the entries around it. A key that is not found
 * leaves the caller's variable unchanged.
 */
#include "core/AsciiSerializer.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/Object.h"
#include "core/PackFormat.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Tokenizer.h"
#include "core/Vector3.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace
{
// Lines are read in pieces of at most this many characters.
constexpr int kMaxLineLength = 998;
// Accepted by FindSection as a wildcard just for the section already at the cursor; the search
// that follows compares it like an ordinary name.
constexpr const char* kAnySectionName = "***BADHACK***";

// "class Name", the form the format has always carried.
std::string ClassTypeName(const Object& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // The result is allocated with malloc, so it is copied into the string before being freed. On
    // failure it is null, the mangled name is used and free does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = "class ";
    name += (status == 0 && demangled != nullptr) ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Scans like atoi, but an out-of-range number saturates instead of being
// undefined.
int ParseInt(const std::string& text)
{
    // strtol saturates at the range of long and the clamp narrows that to int: 3000000000 becomes
    // 2147483647. Text without a leading number gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}
}

AsciiSerializer::AsciiSerializer(File* file, bool writing) : m_file(file), m_writing(writing)
{
    if (!m_writing)
        Parse();
}

std::string AsciiSerializer::ClassText(const Object& object)
{
    return ClassTypeName(object);
}

uint32_t AsciiSerializer::Hash(const char* text)
{
    return pack::NameHash(text);
}

void AsciiSerializer::Parse()
{
    m_entries.clear();
    m_sectionMissing = false;
    m_cursor = 0;
    if (m_file == nullptr || m_file->eof())
        return;

    int depth = 0;
    char line[kMaxLineLength + 1];
    do
    {
        // Leaves an empty line, which is skipped below, should the read store nothing.
        line[0] = '\0';
        m_file->readLine(line, sizeof(line));
        const char* start = line;
        while (*start == ' ')
            ++start;

        AsciiSerializerEntry entry;
        // A section's opening entry has the depth outside it, while its values and its closing
        // entry have the depth inside. For a section A holding x, the depths are A 0, x 1, closing
        // 1. The searches and EndSection rely on this.
        entry.depth = depth;
        if (*start == '[')
        {
            const char* typeEnd = std::strchr(start + 1, ']');
            if (typeEnd == nullptr)
                typeEnd = start + 1 + std::strcspn(start + 1, "\r\n");
            entry.kind = AsciiSerializerEntry::kSectionStart;
            entry.value.assign(start + 1, typeEnd);
            entry.name = String::FirstQuoted(line);
            ++depth;
        }
        else if (*start == '}')
        {
            entry.kind = AsciiSerializerEntry::kSectionEnd;
            // Stored without computing a hash, as searches ask for values and section starts
            // alone.
            m_entries.push_back(std::move(entry));
            // The close of the outermost section ends the parse; text after it is not read.
            if (--depth == 0)
                break;
            continue;
        }
        else if (*start == '"')
        {
            const char* close = std::strchr(start + 1, '"');
            // A line with fewer than two quotes carries no key.
            if (close == nullptr)
                continue;
            entry.kind = AsciiSerializerEntry::kValue;
            entry.name.assign(start + 1, close);
            entry.value.assign(close + 1);
        }
        else
        {
            // Drops the opening braces, blank lines and the "class type:" lines that
            // SerializeObject writes.
            continue;
        }
        entry.hash = Hash(entry.name.c_str());
        m_entries.push_back(std::move(entry));
    } while (!m_file->eof());
    m_cursor = 0;
}

// Moves the cursor forward to a match, or gives up at the first entry shallower than depth. On
// failure the cursor stays where the search stopped, so callers must restore it. The last entry is
// not examined; in a complete file it is the outermost closing entry.
bool AsciiSerializer::SearchFrom(int depth, uint32_t hash, int kind, const char* name, const char* type)
{
    const int count = static_cast<int>(m_entries.size());
    while (m_cursor < count - 1)
    {
        const AsciiSerializerEntry& entry = m_entries[m_cursor];
        if (entry.depth < depth)
            return false;
        // The hash rejects most entries cheaply; the name is still compared because different
        // names can share a hash.
        if (entry.hash == hash && entry.kind == kind && entry.name == name && (type == nullptr || entry.value == type))
            return true;
        ++m_cursor;
    }
    return false;
}

bool AsciiSerializer::FindEntry(const char* key)
{
    if (!m_sectionValid)
    {
        DebugWarning("AsciiSerializer::FindEntry: section not valid\n");
        return false;
    }
    // Past the last entry there is nothing at the cursor to search from.
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_entries.size()))
        return false;

    const int remembered = m_cursor;
    const AsciiSerializerEntry& here = m_entries[m_cursor];
    // Entries read in the order they were written always take this path.
    if (here.kind == AsciiSerializerEntry::kValue && here.name == key)
        return true;

    // Back to the start of the run the cursor's entry belongs to, then search
    // forward through it and the sections nested in it.
    const int depth = here.depth;
    // With x, y and the closing entry all at depth 1, asking for x from the closing entry walks
    // back over y to x and stops there, since the section's opening entry has depth 0.
    while (m_cursor > 0 && m_entries[m_cursor - 1].depth >= depth)
        --m_cursor;
    if (SearchFrom(depth, Hash(key), AsciiSerializerEntry::kValue, key, nullptr))
        return true;
    m_cursor = remembered;
    return false;
}

bool AsciiSerializer::FindSection(const char* type, const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_entries.size()))
        return false;

    const int remembered = m_cursor;
    const AsciiSerializerEntry& here = m_entries[m_cursor];
    if (here.kind == AsciiSerializerEntry::kSectionStart && here.value == type &&
        (here.name == name || std::strcmp(name, kAnySectionName) == 0))
        return true;

    // Back to one past the nearest shallower entry (entry 0 is taken as
    // shallower without being looked at), then forward as for entries.
    const int depth = here.depth;
    while (m_cursor > 0 && m_entries[m_cursor].depth >= depth)
        --m_cursor;
    // Steps from the parent's opening entry to its first child, so that the parent itself cannot
    // match.
    ++m_cursor;
    if (SearchFrom(depth, Hash(name), AsciiSerializerEntry::kSectionStart, name, type))
        return true;
    m_cursor = remembered;
    return false;
}

const std::string* AsciiSerializer::ReadValue(const char* key)
{
    if (!FindEntry(key))
        return nullptr;
    // Moving past the value lets the next read in written order match at once. The pointer refers
    // into m_entries and holds until the list is parsed again.
    return &m_entries[m_cursor++].value;
}

void AsciiSerializer::WriteIndentation()
{
    // Prints an empty string padded to a width of m_indentation, which gives that many spaces.
    if (m_indentation > 0)
        m_file->printf("%*s", m_indentation, "");
}

void AsciiSerializer::Quaternion(const char* key, ::Quaternion* value)
{
    if (m_writing)
    {
        WriteIndentation();
        // The component order in the text is w, x, y, z, and the reads below must follow it. %f
        // keeps six decimals, so 0.0000001 is stored as zero.
        m_file->printf("\"%s\" %f %f %f %f\n", key, value->w, value->x, value->y, value->z);
        return;
    }
    if (const std::string* text = ReadValue(key))
    {
        Tokenizer tokens(*text, " \t");
        value->w = tokens.NextFloat();
        value->x = tokens.NextFloat();
        value->y = tokens.NextFloat();
        value->z = tokens.NextFloat();
    }
}

void AsciiSerializer::Color(const char* key, ::Color* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" %f %f %f %f\n", key, value->r, value->g, value->b, value->a);
        return;
    }
    if (const std::string* text = ReadValue(key))
    {
        Tokenizer tokens(*text, " \t");
        value->r = tokens.NextFloat();
        value->g = tokens.NextFloat();
        value->b = tokens.NextFloat();
        value->a = tokens.NextFloat();
    }
}

void AsciiSerializer::Vector(const char* key, Vector3* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" %f %f %f\n", key, value->x, value->y, value->z);
        return;
    }
    if (const std::string* text = ReadValue(key))
    {
        Tokenizer tokens(*text, " \t");
        // With fewer than three numbers the whole vector keeps its old value instead of being
        // partly overwritten.
        if (tokens.Count() >= 3)
        {
            value->x = tokens.NextFloat();
            value->y = tokens.NextFloat();
            value->z = tokens.NextFloat();
        }
    }
}

void AsciiSerializer::String(const char* key, std::string* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" \"%s\"\n", key, value->c_str());
        return;
    }
    if (const std::string* text = ReadValue(key))
    {
        // Between the first and the last quote, so the string may hold quotes.
        // Without a closing quote the value is malformed and stays unchanged.
        const size_t open = text->find('"');
        // For the remaining text ' "say "hi""' the quotes found are at 1 and 10, giving the 8
        // characters between them. A lone quote is found by both searches, so close equals open
        // and nothing is assigned.
        const size_t close = text->rfind('"');
        if (open != std::string::npos && close > open)
            value->assign(*text, open + 1, close - open - 1);
    }
}

void AsciiSerializer::Bool(const char* key, bool* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" %d\n", key, *value ? 1 : 0);
        return;
    }
    if (const std::string* text = ReadValue(key))
        *value = ParseInt(*text) != 0;
}

void AsciiSerializer::Float(const char* key, float* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" %f\n", key, *value);
        return;
    }
    if (const std::string* text = ReadValue(key))
        *value = static_cast<float>(std::atof(text->c_str()));
}

void AsciiSerializer::Int(const char* key, int* value)
{
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("\"%s\" %d\n", key, *value);
        return;
    }
    if (const std::string* text = ReadValue(key))
        *value = ParseInt(*text);
}

void AsciiSerializer::SerializeObject(const char* key, Object* object)
{
    if (object == nullptr)
        return;
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("class type: \"%s\"\n", ClassTypeName(*object).c_str());
        object->Serialize(*this, key);
        return;
    }
    // Reading fills an object the caller already has; with no entries it is not called at all.
    if (!m_entries.empty())
        object->Serialize(*this, key);
}

void AsciiSerializer::BeginSection(const char* type, const char* name)
{
    // Section names are often object names, and an object may have none.
    if (name == nullptr)
        name = "";
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("[%s] \"%s\"\n", type, name);
        WriteIndentation();
        m_file->printf("{\n");
        m_indentation += 4;
        return;
    }
    if (m_sectionValid && FindSection(type, name))
    {
        ++m_cursor;
        const int count = static_cast<int>(m_entries.size());
        // The level is the depth inside the section. An empty section still has its closing entry
        // at that depth; if the text ends right after the opening entry, the level is derived from
        // that entry.
        m_level = m_cursor < count ? m_entries[m_cursor].depth : m_entries[m_cursor - 1].depth + 1;
        m_indentation += 4;
    }
    else
    {
        // The cursor and m_level are left as they were, so the flag is the one trace of a section
        // that was not found.
        m_sectionMissing = true;
    }
}

void AsciiSerializer::EndSection()
{
    // Reduced before printing, so the closing brace lines up with its section's header.
    m_indentation -= 4;
    if (m_writing)
    {
        WriteIndentation();
        m_file->printf("}\n\n");
        return;
    }

    const int count = static_cast<int>(m_entries.size());
    if (count == 0)
        return;
    const int remembered = m_cursor;
    if (m_cursor >= count || m_entries[m_cursor].kind != AsciiSerializerEntry::kSectionEnd)
    {
        if (m_cursor >= count)
            m_cursor = count - 1;
        // Skips values the caller did not read, up to the nearest closing entry.
        while (m_cursor < count - 1 && m_entries[m_cursor].kind != AsciiSerializerEntry::kSectionEnd)
            ++m_cursor;
    }
    ++m_cursor;
    if (m_cursor < count)
    {
        if (m_entries[m_cursor].depth <= m_level)
            m_sectionValid = true;
    }
    else
    {
        // Nothing follows the last closing entry, so the cursor returns to where it was before the
        // call instead of staying past the end.
        m_cursor = remembered;
    }
}
