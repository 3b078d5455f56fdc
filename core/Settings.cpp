/*
 * Keeps a settings text in memory as a list of lines, each with its first two tokens split off,
 * and answers queries by scanning that list from the top. Load empties the list, opens the file
 * and hands it to Read, which passes each piece to AddLine. Lookups by key go through
 * FindLineIndex; the typed getters then split the found line afresh, skip the key and convert what
 * follows. Comments and blank lines stay in the list too, so SAve can write them back in place.
 */
#include "core/Settings.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/String.h"

#include <cstring>

namespace
{
// Used both when a line is stored and when GetTokens splits it again, so the cached first token
// and the later tokens agree.
const char* const kBlanks = " \t";

// For log messages only: a null pointer must not reach a "%s".
const char* SectionText(const char* section)
{
    return section != nullptr ? section : "(null)";
}
}

bool Settings::Load(const char* path)
{
    // Name and lines are replaced before the file is opened, so a failed load leaves no lines and
    // the new name.
    m_fileName = path;
    m_lines.clear();
    File* file = FileSystem::Instance()->OpenReadText(path, true);
    if (file == nullptr)
    {
        DebugError("Settings::Load could not open file <%s>\n", path);
        return false;
    }
    Read(file);
    FileSystem::Instance()->Close(file);
    return true;
}

// Appends to the lines already held; only Load clears them.
void Settings::Read(File* file)
{
    char buffer[kMaxLineLength + 1];
    while (!file->eof())
    {
        // Emptied before each read, so a call that stores nothing does not add the previous line
        // again.
        buffer[0] = '\0';
        file->readLine(buffer, sizeof(buffer));
        size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n')
            --length;
        AddLine(std::string(buffer, length));
    }
}

void Settings::AddLine(std::string text)
{
    Line line;
    // Only a "#" in the very first position makes a comment; after a leading blank it is an
    // ordinary token. A comment keeps a token count of 0.
    line.comment = !text.empty() && text[0] == '#';
    if (!line.comment)
    {
        Tokenizer tokens(text, kBlanks);
        line.tokenCount = tokens.Count();
        line.first = tokens.NextString();
        line.second = tokens.NextString();
        // Only logged: the line is still stored, but the lookups ask for two tokens and so never
        // open a section with it.
        if (String::EqualsNoCase(line.first, "SECTION") && line.tokenCount < 2)
            DebugError("Section defined without name\n");
    }
    // Moved last, because the tokens above are split from this text.
    line.text = std::move(text);
    m_lines.push_back(std::move(line));
}

bool Settings::SAve(const char* path) const
{
    // Written beside the file and renamed over it when complete, so a full
    // disk leaves the previous settings as they were.
    const auto writeLines = [this](File& file) {
        // One newline per line, the one Load removes again.
        for (const Line& line : m_lines)
        {
            const int size = static_cast<int>(line.text.size());
            if (file.write(line.text.data(), size) != size || file.write("\n", 1) != 1)
                return false;
        }
        return true;
    };
    const FileSystem::WriteResult result = FileSystem::Instance()->WriteReplacing(path, "w", writeLines);
    if (result == FileSystem::WriteResult::kWritten)
        return true;
    // The two failures differ only in the message; both return false.
    if (result == FileSystem::WriteResult::kNotCreated)
    {
        DebugError("Settings::SAve could not create file <%s>\n", path);
        return false;
    }
    DebugError("Settings::SAve could not write file <%s>, it is left as it was\n", path);
    return false;
}

// Without a section, inSection plays no part and the first key match anywhere wins. With one, the
// flag rises at each matching SECTION line and falls at ENDSECTION, so a later section of the same
// name is searched as well, unlike in GetSectionLine.
int Settings::FindLineIndex(const char* key, const char* section) const
{
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        const Line& line = m_lines[i];
        if (line.comment || line.tokenCount == 0)
            continue;
        if (String::EqualsNoCase(line.first, "SECTION"))
        {
            if (section != nullptr && line.tokenCount >= 2 && String::EqualsNoCase(line.second, section))
                inSection = true;
        }
        else if (String::EqualsNoCase(line.first, "ENDSECTION"))
        {
            inSection = false;
        }
        // Tested for the SECTION line too, after the flag is set, so the key "SECTION" finds the
        // opening line of the named section itself.
        if ((section == nullptr || inSection) && String::EqualsNoCase(line.first, key))
            return static_cast<int>(i);
    }
    return -1;
}

bool Settings::FindLine(std::string* line, const char* key, const char* section) const
{
    // On a miss the caller's string is left untouched.
    const int index = FindLineIndex(key, section);
    if (index < 0)
        return false;
    *line = m_lines[static_cast<size_t>(index)].text;
    return true;
}

bool Settings::HasKey(const char* key, const char* section) const
{
    return FindLineIndex(key, section) >= 0;
}

bool Settings::GetSectionLine(std::string* line, const char* section, int index) const
{
    bool inSection = false;
    // Counts from 0 over usable lines: for "a 1", "# note", "b 2" index 1 gives "b 2". A negative
    // index matches nothing.
    int count = 0;
    for (const Line& candidate : m_lines)
    {
        if (candidate.comment || candidate.tokenCount == 0)
            continue;
        if (!inSection)
        {
            if (String::EqualsNoCase(candidate.first, "SECTION") && candidate.tokenCount >= 2 &&
                String::EqualsNoCase(candidate.second, section))
                inSection = true;
            continue;
        }
        // The section's lines end here; a later section of the same name
        // does not continue them.
        if (String::EqualsNoCase(candidate.first, "ENDSECTION"))
            return false;
        if (count == index)
        {
            *line = candidate.text;
            return true;
        }
        ++count;
    }
    return false;
}

Tokenizer Settings::GetTokens(const char* key, const char* section) const
{
    const int index = FindLineIndex(key, section);
    return Tokenizer(index >= 0 ? m_lines[static_cast<size_t>(index)].text : std::string(), kBlanks);
}

std::string Settings::GetString(const char* key, const char* section) const
{
    Tokenizer tokens = GetTokens(key, section);
    // Token 0 is the key. Only the next token is returned, so "title Big Show" gives "Big".
    tokens.Skip(1);
    return tokens.NextString();
}

int Settings::GetInt(const char* key, const char* section) const
{
    Tokenizer tokens = GetTokens(key, section);
    tokens.Skip(1);
    return tokens.NextInt();
}

float Settings::GetFloat(const char* key, const char* section) const
{
    Tokenizer tokens = GetTokens(key, section);
    tokens.Skip(1);
    return tokens.NextFloat();
}

bool Settings::GetBool(const char* key, const char* section) const
{
    Tokenizer tokens = GetTokens(key, section);
    tokens.Skip(1);
    return tokens.NextBool();
}

Vector3 Settings::GetVector(const char* key, const char* section) const
{
    // Checked first because VectorFromTokens would log a warning for an absent key, and these
    // getters stay silent about one.
    if (!HasKey(key, section))
        return Vector3();
    Tokenizer tokens = GetTokens(key, section);
    tokens.Skip(1);
    return VectorFromTokens(tokens, key, section);
}

Color Settings::GetColor(const char* key, const char* section) const
{
    if (!HasKey(key, section))
        return Color();
    Tokenizer tokens = GetTokens(key, section);
    tokens.Skip(1);
    return ColorFromTokens(tokens, key, section);
}

Vector3 Settings::VectorFromTokens(Tokenizer& tokens, const char* key, const char* section)
{
    // Tested before reading, since each NextFloat uses up a token. "pos 1 2" warns and gives (1,
    // 2, 0).
    if (tokens.Remaining() < 3)
        DebugWarning("Illegal Vector for %s in %s\n", key, SectionText(section));
    Vector3 vector;
    vector.x = tokens.NextFloat();
    vector.y = tokens.NextFloat();
    vector.z = tokens.NextFloat();
    return vector;
}

Color Settings::ColorFromTokens(Tokenizer& tokens, const char* key, const char* section)
{
    if (tokens.Remaining() < 3)
        DebugWarning("Illegal Color for %s in %s\n", key, SectionText(section));
    // Read into locals because the evaluation order of function arguments is unspecified, which
    // could swap the channels.
    const float red = tokens.NextFloat();
    const float green = tokens.NextFloat();
    const float blue = tokens.NextFloat();
    Color color(red, green, blue);
    if (tokens.Remaining() > 0)
        color.SetAlpha(tokens.NextFloat());
    return color;
}
