#pragma once

#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Object.h"

#include <string>
#include <vector>

// Writes an object's parameters as settings text, and reads settings text
// into an object, all in memory.
inline std::string WriteSettings(Object& object, const char* section)
{
    std::vector<unsigned char> block(1 << 20);
    MemFile file;
    file.attach(block.data(), static_cast<int>(block.size()), false);
    {
        AsciiSerializer writer(&file, true);
        writer.SerializeObject(section, &object);
    }
    return std::string(reinterpret_cast<const char*>(block.data()), static_cast<size_t>(file.tell()));
}

inline void ReadSettings(Object& object, const char* section, const std::string& text)
{
    std::vector<unsigned char> block(text.begin(), text.end());
    MemFile file;
    file.attach(block.data(), static_cast<int>(block.size()), false);
    AsciiSerializer reader(&file, false);
    reader.SerializeObject(section, &object);
}

// The text with the value of one key replaced (the first line holding it).
inline std::string WithValue(std::string text, const std::string& key, const std::string& value)
{
    const std::string quoted = "\"" + key + "\"";
    const size_t at = text.find(quoted);
    if (at == std::string::npos)
        return text;
    const size_t valueStart = at + quoted.size();
    const size_t lineEnd = text.find('\n', valueStart);
    text.replace(valueStart, lineEnd - valueStart, " " + value);
    return text;
}
