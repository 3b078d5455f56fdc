#pragma once

#include "core/Color.h"
#include "core/Tokenizer.h"
#include "core/Vector3.h"

#include <string>
#include <vector>

class File;

// One settings text ("data\pc\config.txt", the font information files) held
// in memory and queried by key. Each line is a key followed by its values,
// split at blanks and tabs with no quoting; a line that starts with "#" is a
// comment. "SECTION name" and "ENDSECTION" lines group keys. Keys and section
// names compare without regard to letter case; numbers read like scanf's "%d"
// and "%f" (a token that is no number reads 0, so "true" is false).
// The getters answer from the first matching line and say nothing about an
// absent key: they give "", 0, 0.0, false, (0, 0, 0) or (0, 0, 0, 1).
class Settings
{
public:
    // Lines are read in pieces of at most this many characters.
    static constexpr int kMaxLineLength = 998;

    // Through the file system, so path shortcuts and pack archives apply.
    bool Load(const char* path);
    // The lines of an already open file, up to its end (what Load does once
    // the file is open).
    void Read(File* file);
    bool SAve(const char* path) const;

    // Without a section the key is found anywhere, inside sections too.
    bool FindLine(std::string* line, const char* key, const char* section = nullptr) const;
    bool HasKey(const char* key, const char* section = nullptr) const;
    // The index-th line inside the section that is neither comment nor blank.
    bool GetSectionLine(std::string* line, const char* section, int index) const;

    // The tokens of the matching line, the key included; none when absent.
    Tokenizer GetTokens(const char* key, const char* section = nullptr) const;
    std::string GetString(const char* key, const char* section = nullptr) const;
    int GetInt(const char* key, const char* section = nullptr) const;
    float GetFloat(const char* key, const char* section = nullptr) const;
    bool GetBool(const char* key, const char* section = nullptr) const;
    Vector3 GetVector(const char* key, const char* section = nullptr) const;
    Color GetColor(const char* key, const char* section = nullptr) const;

    // x, y, z from the tokens after the key, a missing one as 0; fewer than
    // three logs a warning naming key and section.
    static Vector3 VectorFromTokens(Tokenizer& tokens, const char* key, const char* section);
    // Red, green, blue as for a vector, alpha from a fourth token or 1.0.
    static Color ColorFromTokens(Tokenizer& tokens, const char* key, const char* section);

    const std::string& GetFileName() const { return m_fileName; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::string& GetLine(int index) const { return m_lines[index].text; }

private:
    struct Line
    {
        std::string text;
        // The first two tokens, split once at load.
        std::string first;
        std::string second;
        int tokenCount = 0;
        bool comment = false;
    };

    void AddLine(std::string text);
    // Index of the first matching line, or -1.
    int FindLineIndex(const char* key, const char* section) const;

    std::string m_fileName;
    std::vector<Line> m_lines;
};
