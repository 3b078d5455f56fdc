/*
 * Keeps texts by key in a fixed hash table and fills it from language files or from single
 * additions. A file is first parsed completely into a list of entries and only then inserted, so a
 * damaged one adds nothing. Insert and Lookup share one probing scheme: an entry remembers its
 * home bucket, and the bucket counts its entries. The text getters go through Lookup and put a
 * visible placeholder in place of a missing key.
 */
#include "framework/text/NDSTextManager.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "core/XmlNode.h"
#include "graphics/TextDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A language file is text with CR LF line ends:
//   line 1  "#sep:;"    the separator is the line's last character when the
//                       line begins with "#", otherwise "|";
//   line 2  "#count:2"  the number after the first ":" is how many entries
//                       are read; without it none are;
//   then    "key;text"  split at the first separator (the text keeps any
//                       further ones); "//" begins a comment line, a line
//                       without a separator is skipped.
// The entries end at an empty line or at the end of the file. An empty line
// with more data behind it, or a last line without its line end, means the
// file is damaged (cut off or joined), and none of its entries are taken.
namespace
{
constexpr char kDefaultSeparator = '|';
constexpr char kHeaderMark = '#';

// Hands out views into the caller's data, which must outlive the reader and the lines taken from
// it.
class LineReader
{
public:
    explicit LineReader(std::string_view data) : m_data(data) {}

    // The text up to the next carriage return, cut to the line limit; the
    // position moves past the return and the line feed after it. Without a
    // return ahead the line is empty and the position stays.
    std::string_view Next()
    {
        const size_t end = m_data.find('\r', m_position);
        // An empty result can therefore mean an empty line, a line cut off before its return, or
        // the end of the data; callers tell them apart with AtEnd.
        if (end == std::string_view::npos)
            return {};
        std::string_view line = m_data.substr(m_position, end - m_position);
        // Only the returned view is shortened; the position below still moves past the whole line.
        if (line.size() > static_cast<size_t>(NDSTextManager::kMaxLineLength))
            line = line.substr(0, NDSTextManager::kMaxLineLength);
        // A return as the very last byte has no line feed after it: for "a;b" and a return, end is
        // 3 and end + 2 is 5, brought back to the size 4.
        m_position = std::min(end + 2, m_data.size());
        ++m_lineNumber;
        return line;
    }

    bool AtEnd() const { return m_position >= m_data.size(); }
    int LineNumber() const { return m_lineNumber; }

private:
    std::string_view m_data;
    size_t m_position = 0;
    int m_lineNumber = 0;
};

// The count line's number, bounded by what the table can hold; -1 when the
// line is no count line.
int ParseCount(std::string_view line, const char* source)
{
    if (line.empty() || line.front() != kHeaderMark)
        return -1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return -1;
    long count = 0;
    size_t i = colon + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        negative = line[i++] == '-';
    // The loop stops as soon as the count exceeds the table, so a long run of digits cannot
    // overflow. Without digits the count stays 0.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && count <= NDSTextManager::kSlotCount; ++i)
        count = count * 10 + (line[i] - '0');
    // Zero and not -1: the count line exists, so "#count:-5" reads as a file from which no entry
    // is taken, not as one without a count.
    if (negative)
        return 0;
    if (count > NDSTextManager::kSlotCount)
    {
        DebugWarning("NDSTextManager: %s declares more entries than the %d the text table holds; reading %d\n", source,
                     NDSTextManager::kSlotCount, NDSTextManager::kSlotCount);
        count = NDSTextManager::kSlotCount;
    }
    return static_cast<int>(count);
}

std::string Cut(std::string_view text, int limit)
{
    return std::string(text.substr(0, std::min(text.size(), static_cast<size_t>(limit))));
}

void LogUnsupported(const char* operation)
{
    DebugPrintf("-ERROR: NDSTextManager::%s() not supported\n", operation);
}
}

// The texts are drawn by the text display: it is made ready with the table.
NDSTextManager::NDSTextManager()
{
    TextDisplay::Instance()->Init();
}

NDSTextManager::~NDSTextManager()
{
    // Pairs with the Init in the constructor.
    TextDisplay::Instance()->Exit();
}

bool NDSTextManager::ParseLanguageFile(std::string_view data, const char* source, std::vector<Entry>& entries)
{
    entries.clear();
    LineReader reader(data);

    const std::string_view separatorLine = reader.Next();
    // The first line is used up whether or not it is a header, so a text placed there is not read
    // as an entry. The emptiness test also guards front() and back().
    const char separator =
        !separatorLine.empty() && separatorLine.front() == kHeaderMark ? separatorLine.back() : kDefaultSeparator;

    const int count = ParseCount(reader.Next(), source);
    if (count < 0)
    {
        DebugError("NDSTextManager: %s has no count line (\"#count:<number>\" as line 2); no text is read from it\n",
                   source);
        return false;
    }
    // ParseCount has limited the number to the table size, so the file cannot demand a huge
    // reservation.
    entries.reserve(static_cast<size_t>(count));

    bool reportedSurplus = false;
    // An empty line also raises the reader's line number, so the last line with content is
    // remembered separately for the damage message.
    int lastGoodLine = reader.LineNumber();
    std::string_view line = reader.Next();
    while (!line.empty())
    {
        lastGoodLine = reader.LineNumber();
        if (line.substr(0, 2) != "//")
        {
            const size_t split = line.find(separator);
            if (split == std::string_view::npos)
            {
                DebugWarning("NDSTextManager: %s line %d has no separator '%c' and is skipped\n", source,
                             reader.LineNumber(), separator);
            }
            else if (static_cast<int>(entries.size()) < count)
            {
                // A separator at the end of the line is fine: split + 1 then equals the line's
                // length and the text is empty.
                entries.push_back({Cut(line.substr(0, split), kMaxKeyLength), Cut(line.substr(split + 1), kMaxTextLength)});
            }
            else if (!reportedSurplus)
            {
                DebugWarning("NDSTextManager: %s holds more entries than its count line declares (%d); line %d and "
                             "the entries after it are ignored\n",
                             source, count, reader.LineNumber());
                // One warning is enough, but the loop keeps reading so that the damage check below
                // covers the rest of the file.
                reportedSurplus = true;
            }
        }
        if (reader.AtEnd())
            break;
        line = reader.Next();
    }

    // Sorts out why the loop ended. An empty line closing the file has moved the position to the
    // end and passes. An empty line with data behind it, or a last line without its return, leaves
    // data unread and fails.
    if (!reader.AtEnd())
    {
        DebugError("NDSTextManager: %s is damaged after line %d (an empty line or a line without its line end before "
                   "the end of the file); no text is read from it\n",
                   source, lastGoodLine);
        entries.clear();
        return false;
    }
    return true;
}

bool NDSTextManager::ReadLanguageFile(const char* path)
{
    const char* name = path != nullptr ? path : "";
    DebugPrintf("\nRead language file: %s\n", name);

    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(name, "rb", true);
    if (file == nullptr)
    {
        DebugError("NDSTextManager: cannot open the language file %s\n", name);
        return false;
    }
    const int size = file->size();
    // Checked before the buffer is allocated, so the file's size cannot dictate an arbitrary
    // amount of memory.
    if (size < 0 || size > kMaxFileSize)
    {
        fileSystem->Close(file);
        DebugError("NDSTextManager: %s is %d bytes long, more than a language file can be (%d); no text is read "
                   "from it\n",
                   name, size, kMaxFileSize);
        return false;
    }
    std::string data(static_cast<size_t>(size), '\0');
    const int read = size > 0 ? file->read(data.data(), size) : 0;
    fileSystem->Close(file);
    // Shrinks the buffer to what really arrived, so the zero bytes of a short read are not parsed
    // as text; a failed read counts as no data and then fails for want of a count line.
    data.resize(static_cast<size_t>(std::max(read, 0)));

    std::vector<Entry> entries;
    if (!ParseLanguageFile(data, name, entries))
        return false;
    int added = 0;
    for (const Entry& entry : entries)
    {
        // Entries inserted before the table filled up stay in it, although the method then returns
        // false. added is also the index of the first entry left out, which the message below
        // uses.
        if (!Insert(entry.key, entry.text))
            break;
        ++added;
    }
    DebugPrintf("%d texts read from %s\n", added, name);
    if (added < static_cast<int>(entries.size()))
    {
        DebugError("NDSTextManager: the text table is full; %d entries of %s from key \"%s\" on are left out\n",
                   static_cast<int>(entries.size()) - added, name, entries[static_cast<size_t>(added)].key.c_str());
    }
    return added == static_cast<int>(entries.size());
}

bool NDSTextManager::LoadLanguage(const char* path)
{
    // The old texts go before the new file is opened, so a failed load leaves the table empty.
    // ReadLanguageFile on its own adds to what is there.
    Clear();
    return ReadLanguageFile(path);
}

void NDSTextManager::Clear()
{
    for (Slot& slot : m_slots)
    {
        slot.text.clear();
        slot.key.clear();
        slot.home = kFreeSlot;
        slot.chainCount = 0;
    }
    m_entryCount = 0;
    // Lets a key be reported again once other texts are loaded.
    m_reportedKeys.clear();
}

int NDSTextManager::Bucket(const char* key)
{
    // Masking replaces a modulo here and in the probing, which needs a power of two for kSlotCount
    // and one less for kSlotMask.
    return String::CharSum(key != nullptr ? key : "") & kSlotMask;
}

// Takes the first free slot from the bucket onwards, wrapping at the end. Keys are not compared: a
// duplicate is stored further along, and Lookup keeps finding the one inserted first.
bool NDSTextManager::Insert(const std::string& key, const std::string& text)
{
    const int bucket = Bucket(key.c_str());
    int slot = bucket;
    for (int probe = 0; m_slots[static_cast<size_t>(slot)].home != kFreeSlot; ++probe)
    {
        // By now all kSlotCount slots have been seen occupied. Returning before the counters
        // change leaves the table as it was.
        if (probe == kSlotCount - 1)
            return false;
        slot = (slot + 1) & kSlotMask;
    }
    ++m_entryCount;
    // The count belongs to the bucket, not to the slot taken. If bucket 5 is chosen while slots 5
    // and 6 are occupied, the entry goes to slot 7 with home 5, and slot 5's chainCount rises.
    ++m_slots[static_cast<size_t>(bucket)].chainCount;
    Slot& target = m_slots[static_cast<size_t>(slot)];
    target.home = static_cast<int16_t>(bucket);
    target.key = key;
    target.text = text;
    return true;
}

int NDSTextManager::Lookup(const char* key) const
{
    if (key == nullptr)
        return -1;
    const int bucket = Bucket(key);
    int slot = bucket;
    // Visits just the entries whose home is this bucket, passing over those that others have
    // placed in between. A count of 0 ends the search at once, even if the slot itself holds
    // another bucket's entry.
    for (int chain = m_slots[static_cast<size_t>(bucket)].chainCount; chain > 0; --chain)
    {
        // The next key of this bucket; every one of them lies in the table.
        for (int probe = 0; m_slots[static_cast<size_t>(slot)].home != bucket; ++probe)
        {
            // Not reached while the chain counts agree with the homes; it keeps a mismatch from
            // looping without end.
            if (probe == kSlotCount)
                return -1;
            slot = (slot + 1) & kSlotMask;
        }
        if (m_slots[static_cast<size_t>(slot)].key == key)
            return slot;
        // Steps off the entry just rejected, otherwise the next round would find it again.
        slot = (slot + 1) & kSlotMask;
    }
    return -1;
}

bool NDSTextManager::HasText(const char* key) const
{
    return Lookup(key) >= 0;
}

void NDSTextManager::GetText(std::string& out, const char* key) const
{
    const int slot = Lookup(key);
    // A missing key is shown in angle brackets, "TITLE" as "<TITLE>", and a null key as "<>".
    if (slot >= 0)
        out = m_slots[static_cast<size_t>(slot)].text;
    else
        out = std::string("<") + (key != nullptr ? key : "") + ">";
}

std::string NDSTextManager::GetText(const char* key) const
{
    std::string out;
    GetText(out, key);
    return out;
}

void NDSTextManager::FormatTextArgs(std::string& out, const char* key, std::span<const FormatArg> args) const
{
    const int slot = Lookup(key);
    // A null key leaves here too, since Lookup answers -1 for it; the set and the warning below
    // can rely on a real key.
    if (slot < 0)
    {
        GetText(out, key);
        return;
    }
    const std::string& text = m_slots[static_cast<size_t>(slot)].text;
    if (FormatChecked(out, text.c_str(), args, kMaxFormattedLength))
        return;
    // insert reports true only for a key not yet in the set, so a text drawn every frame is logged
    // once and not each time.
    if (m_reportedKeys.insert(key).second)
    {
        DebugWarning("NDSTextManager: the text of \"%s\" does not fit the %d argument(s) given and is shown "
                     "unformatted: %s\n",
                     key, static_cast<int>(args.size()), text.c_str());
    }
    // The raw text obeys the same length limit as a formatted one.
    out = text.substr(0, std::min(text.size(), static_cast<size_t>(kMaxFormattedLength)));
}

bool NDSTextManager::AddText(const char* key, const char* text)
{
    // The same limits as for entries from a file; null counts as an empty string.
    const std::string keyText = Cut(key != nullptr ? key : "", kMaxKeyLength);
    if (Insert(keyText, Cut(text != nullptr ? text : "", kMaxTextLength)))
        return true;
    DebugError("NDSTextManager: the text table is full; \"%s\" is left out\n", keyText.c_str());
    return false;
}

void NDSTextManager::AddTexts(const XmlNode& list)
{
    for (int i = 0; i < list.GetChildCount(); ++i)
    {
        const XmlNode* child = list.GetChild(i);
        // Insertion fails only when the table is full, and nothing here frees a slot, so the
        // remaining children would fail as well.
        if (!AddText(child->GetAttribute("id").c_str(), child->GetAttribute("value").c_str()))
            return;
    }
}

// This and the methods below do no text work: they log their name, and those with a result return
// false or a default rectangle.
bool NDSTextManager::HasFont(const char*) const
{
    LogUnsupported("HasFont");
    return false;
}

void NDSTextManager::RemoveFile(const char*)
{
    LogUnsupported("RemoveFile");
}

void NDSTextManager::ParseText(const char*)
{
    LogUnsupported("ParseText");
}

void NDSTextManager::PushStyle(const char*)
{
    LogUnsupported("PushStyle");
}

void NDSTextManager::PopStyle()
{
    LogUnsupported("PopStyle");
}

void NDSTextManager::DoLayout()
{
    LogUnsupported("DoLayout");
}

NDSIntRect NDSTextManager::GetTextArea() const
{
    LogUnsupported("GetTextArea");
    return NDSIntRect();
}
