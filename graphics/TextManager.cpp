/*
 * Loads texts from semicolon-separated files into one multimap from id to lines, and looks them up
 * by id and line number. LoadLanguage picks the files, LoadFile reads one into memory, and
 * LoadBuffer passes it through LineReader, ParseId and ParseField before merging the result. Files
 * loaded later override earlier ones id by id, so their order matters. A failed lookup still
 * returns a visible placeholder.
 */
#include "graphics/TextManager.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/FileUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <set>
#include <vector>

namespace
{
TextLanguageHooks s_hooks;

// Stands for the ";" of a character escape while the line is split into
// fields, so the escape's own ";" does not end a field.
constexpr char kEscapedSemicolon = 1;

// Splits the file into lines of 8-bit text: a carriage return ends a line,
// line feeds are dropped wherever they stand, and characters of 256 and
// above become "&x" + four hex digits + the stand-in for ";".
class LineReader
{
public:
    // Position 2 skips the two-byte mark at the start of a UTF-16 file. The bytes and the path are
    // held by reference and must outlive the reader.
    LineReader(const std::vector<unsigned char>& bytes, bool wide, const std::string& path)
        : m_bytes(bytes)
        , m_wide(wide)
        , m_position(wide ? 2 : 0)
        , m_path(path)
    {
    }

    bool Next(std::string& line)
    {
        line.clear();
        // The carriage returns and line feeds after a line are skipped.
        unsigned code = 0;
        while (Peek(code) && (code == 13 || code == 10))
            Advance();
        if (!Peek(code))
            return false;
        bool cut = false;
        while (Peek(code) && code != 13)
        {
            Advance();
            // A line feed neither ends the line nor enters it, so one inside a text simply
            // disappears.
            if (code == 10)
                continue;
            if (code < 256)
            {
                if (static_cast<int>(line.size()) < TextManager::kLineLimit)
                    line += static_cast<char>(code);
                else
                    cut = true;
                continue;
            }
            char escape[8];
            std::snprintf(escape, sizeof(escape), "&x%04x", code);
            if (static_cast<int>(line.size()) + 7 <= TextManager::kLineLimit)
            {
                line += escape;
                line += kEscapedSemicolon;
            }
            else
            {
                cut = true;
            }
        }
        if (cut)
            DebugWarning("TextManager::LoadFile: a line of %s is longer than %d bytes and was cut\n", m_path.c_str(),
                         TextManager::kLineLimit);
        return true;
    }

private:
    bool Peek(unsigned& code) const
    {
        if (m_wide)
        {
            // A lone last byte of a UTF-16 file is no character.
            if (m_position + 1 >= m_bytes.size())
                return false;
            // Low byte first: 0x42 followed by 0x30 gives 0x3042.
            code = static_cast<unsigned>(m_bytes[m_position] | (m_bytes[m_position + 1] << 8));
            return true;
        }
        if (m_position >= m_bytes.size())
            return false;
        code = m_bytes[m_position];
        return true;
    }

    void Advance() { m_position += m_wide ? 2 : 1; }

    const std::vector<unsigned char>& m_bytes;
    bool m_wide;
    size_t m_position;
    const std::string& m_path;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The id at the start of the line as "%d" reads it: leading blanks, a sign,
// digits. False when the line does not begin with a number.
bool ParseId(const std::string& line, int& id)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
    {
        negative = line[i] == '-';
        ++i;
    }
    if (i >= line.size() || line[i] < '0' || line[i] > '9')
        return false;
    int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    {
        // The value stops growing once it passes the int range, so a long row of digits cannot
        // overflow 64 bits. The clamp below then turns 99999999999 into 2147483647.
        if (value <= INT32_MAX)
            value = value * 10 + (line[i] - '0');
    }
    if (negative)
        value = -value;
    id = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
    return true;
}

// The field after the first ";": up to the next unquoted ";". Quotes toggle
// the quoted state and are dropped; two in a row give one.
std::string ParseField(const std::string& line, const std::string& path)
{
    // For 7;"a;b ""c""";note the result is a;b "c": the quoted ";" is kept, each doubled quote
    // gives one, and the ";" after the closing quote ends the field. A line without ";" gives an
    // empty text.
    std::string field;
    const size_t start = line.find(';');
    if (start == std::string::npos)
        return field;
    bool quoted = false;
    bool cut = false;
    for (size_t i = start + 1; i < line.size(); ++i)
    {
        char c = line[i];
        if (c == '"')
        {
            if (i + 1 < line.size() && line[i + 1] == '"')
                ++i;
            else
            {
                quoted = !quoted;
                continue;
            }
        }
        else if (c == ';' && !quoted)
        {
            break;
        }
        else if (c == kEscapedSemicolon)
        {
            c = ';';
        }
        if (static_cast<int>(field.size()) < TextManager::kFieldLimit)
            field += c;
        else
            cut = true;
    }
    if (cut)
        DebugWarning("TextManager::LoadFile: a text of %s is longer than %d bytes and was cut\n", path.c_str(),
                     TextManager::kFieldLimit);
    return field;
}
}

void TextManager::SetLanguageHooks(const TextLanguageHooks& hooks)
{
    s_hooks = hooks;
}

const char* TextManager::GetLanguageName(int languageIndex)
{
    switch (languageIndex)
    {
    case 1:
        return "german";
    case 2:
        return "french";
    case 3:
        return "spanish";
    case 4:
        return "italian";
    default:
        return "english";
    }
}

// Only the first file is required; failure of the other two is ignored. They load after it so that
// their ids replace its ids, and the loaded hook runs once all three have been tried. Without an
// index hook, index 0 selects english.
bool TextManager::LoadLanguage()
{
    const std::string name = GetLanguageName(s_hooks.getLanguageIndex != nullptr ? s_hooks.getLanguageIndex() : 0);
    if (!LoadFile("<CP>\\text_" + name + ".csv"))
        return false;
    LoadFile("<PP>\\text_pc_" + name + ".csv");
    LoadFile("<PP>\\text_extra_" + name + ".csv");
    if (s_hooks.setTextsLoaded != nullptr)
        s_hooks.setTextsLoaded();
    return true;
}

bool TextManager::LoadFile(const std::string& path)
{
    // A length of zero counts as failure, so an empty file returns false.
    const int length = FileUtil::FileLength(path);
    if (length <= 0)
        return false;
    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(path, "rb", true);
    if (file == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    try
    {
        bytes.resize(static_cast<size_t>(length));
    }
    catch (const std::bad_alloc&)
    {
        // This path returns before the normal close, so the file is closed here as well.
        fileSystem->Close(file);
        DebugError("TextManager::LoadFile: no memory for %s (%d bytes)\n", path.c_str(), length);
        return false;
    }
    const int read = file->read(bytes.data(), length);
    fileSystem->Close(file);
    // A short read keeps only the bytes that arrived and a negative result keeps none; the
    // function still returns true.
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    LoadBuffer(bytes, path);
    return true;
}

void TextManager::LoadBuffer(const std::vector<unsigned char>& bytes, const std::string& path)
{
    const bool wide = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (wide)
        DebugPrintf("Unicode file %s detected\n", path.c_str());

    // Lines gather here first, so an id repeated within the file keeps all its lines. Equal keys
    // stay in file order, which is what numbers them.
    std::multimap<int, std::string> loaded;
    LineReader reader(bytes, wide, path);
    std::string line;
    while (reader.Next(line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        int id = 0;
        // Lines without a leading number, such as a row of column titles, are skipped.
        if (!ParseId(line, id))
            continue;
        loaded.emplace(id, ParseField(line, path));
    }

    // A later file replaces an id whole, with all its lines.
    std::set<int> ids;
    for (const auto& entry : loaded)
        ids.insert(entry.first);
    // The old ids all go before a new line is added; erasing while inserting would make an id's
    // second line remove its first.
    for (const int id : ids)
        m_texts.erase(id);
    for (auto& entry : loaded)
        m_texts.emplace(entry.first, std::move(entry.second));
}

std::multimap<int, std::string>::const_iterator TextManager::Find(int id, int line) const
{
    auto entry = m_texts.find(id);
    for (int step = 0; step < line && entry != m_texts.end(); ++step)
    {
        ++entry;
        if (entry != m_texts.end() && entry->first != id)
            entry = m_texts.end();
    }
    return entry;
}

// Returns a copy, so the caller's text survives a later load. A miss is logged, and the
// placeholder carries the id, as in **TEXT*NOT*FOUND***(#12).
std::string TextManager::GetText(int id, int line) const
{
    const auto entry = Find(id, line);
    if (entry != m_texts.end())
        return entry->second;
    DebugError("Could not find Text #%d, line %d\n", id, line);
    char placeholder[64];
    std::snprintf(placeholder, sizeof(placeholder), "**TEXT*NOT*FOUND***(#%d)", id);
    return placeholder;
}

// Answers without logging, so it suits texts that may be absent.
bool TextManager::HasText(int id, int line) const
{
    return Find(id, line) != m_texts.end();
}
