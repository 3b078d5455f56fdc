#pragma once

#include "core/Serializer.h"

#include <cstdint>
#include <string>
#include <vector>

class File;
class Object;

// One parsed line of an object settings text.
struct AsciiSerializerEntry
{
    enum Kind
    {
        kValue = 0,
        kSectionStart = 1,
        kSectionEnd = 2,
    };

    int kind = kValue;
    // The key, or the section's name; empty for a section end.
    std::string name;
    // The raw text after the key's closing quote (its leading blank and the
    // line end included), or the section's type; empty for a section end.
    std::string value;
    // Nesting level: 0 for the top-level section's start line.
    int depth = 0;
    uint32_t hash = 0;
};

// The settings text format of objects and casts. Writing, one section reads:
//
//   [Type] "Name"
//   {
//       "Key" value
//       ...
//   }
//
// with nested sections indented four blanks deeper. Reading parses the whole
// file at construction and then answers the object's Serialize calls in the
// order they come, searching for entries that were written in another order
// and leaving variables whose key is missing unchanged. One file holds one
// top-level section; whatever follows its closing brace is never read.
class AsciiSerializer : public Serializer
{
public:
    // The file is not owned; the caller closes it after the serializer is gone.
    AsciiSerializer(File* file, bool writing);

    bool IsWriting() override { return m_writing; }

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

    // On success the cursor stands on the value entry found; on failure it
    // is where it was.
    bool FindEntry(const char* key);
    // Matches a section start by type and name; the name "***BADHACK***"
    // matches any name, but only at the cursor. On success the cursor stands
    // on the section start.
    bool FindSection(const char* type, const char* name);

    // "class Name": the class line's text for the object's dynamic type.
    static std::string ClassText(const Object& object);

    // h = rotate-left(h, 7) XOR c over the characters taken as signed bytes;
    // also the pack archives' name hash.
    static uint32_t Hash(const char* text);

    bool IsSectionMissing() const { return m_sectionMissing; }
    bool IsSectionValid() const { return m_sectionValid; }
    const std::vector<AsciiSerializerEntry>& GetEntries() const { return m_entries; }
    int GetCursor() const { return m_cursor; }

private:
    void Parse();
    void WriteIndentation();
    // The value text of the entry found for key, the cursor moved past it;
    // null when the key is not found.
    const std::string* ReadValue(const char* key);
    bool SearchFrom(int depth, uint32_t hash, int kind, const char* name, const char* type);

    std::vector<AsciiSerializerEntry> m_entries;
    File* m_file = nullptr;
    bool m_writing = false;
    int m_indentation = 0;
    int m_cursor = 0;
    int m_level = 0;
    bool m_sectionValid = true;
    bool m_sectionMissing = false;
};
