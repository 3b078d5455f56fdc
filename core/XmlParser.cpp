/*
 * Turns a file or a block of memory into a tree of XmlNode in one forward pass. Parse and
 * ParseText first call Release, load the data and hand over to ParseData; from there ParseContent
 * and ParseNode recurse through the elements while ParseAttributes reads each start tag. They
 * share the read position m_position and the flag m_endReached, which once set makes every level
 * return. The quick methods try the common forms first and leave the position where NextToken can
 * take over. The finished root takes along the document that holds its text and nodes.
 */
#include "core/XmlParser.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
enum CharClass : unsigned char
{
    // Must stay the first enumerator: MakeCharClasses starts from a zeroed table, so each byte it
    // does not set gets this class.
    kWordChar,
    kBlankChar,
    kQuoteChar,
    kMarkupChar,  // "<", ">", "="
    kSlashChar,   // markup only when ">" follows
};

constexpr std::array<CharClass, 256> MakeCharClasses()
{
    // Bytes from 0x80 up stay words, so the bytes of a UTF-8 letter are kept together.
    std::array<CharClass, 256> classes{};
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        classes[c] = kBlankChar;
    classes[static_cast<unsigned char>('"')] = kQuoteChar;
    classes[static_cast<unsigned char>('\'')] = kQuoteChar;
    for (const unsigned char c : {'<', '>', '='})
        classes[c] = kMarkupChar;
    classes[static_cast<unsigned char>('/')] = kSlashChar;
    return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c)
{
    // Where char is signed, a byte such as 0xE9 is negative and would index before the table
    // without the cast.
    return kCharClasses[static_cast<unsigned char>(c)];
}

// Ends every scan: the data is followed by one markup character.
constexpr char kSentinel = '<';

// The top level keeps no text.
constexpr size_t kNoText = static_cast<size_t>(-1);

// Where a scan through a quoted value stops: either quote, a bracket, and the
// sentinel.
constexpr std::array<bool, 256> MakeValueStops()
{
    std::array<bool, 256> stops{};
    // Both quotes are stops though only one closes a value; QuickAttributes checks which it hit
    // and steps over the other.
    for (const char c : {'"', '\'', '[', ']', kSentinel})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}

constexpr std::array<bool, 256> kValueStops = MakeValueStops();

// A slash belongs to a word except right before ">": "a/b" is one word, "a/>" is "a" and a tag
// end. Looking one byte ahead stays in bounds because the sentinel is no slash.
bool IsWordAt(const char* data, int position)
{
    const CharClass charClass = ClassOf(data[position]);
    return charClass == kWordChar || (charClass == kSlashChar && data[position + 1] != '>');
}

bool IsBlankAt(const char* data, int position)
{
    return ClassOf(data[position]) == kBlankChar;
}

// The data files cannot hold angle brackets in values: "[" stands for "<" and
// "]" for ">". Every value views the document's own writable storage.
void ReplaceBrackets(std::string_view value)
{
    char* c = const_cast<char*>(value.data());
    for (char* const end = c + value.size(); c != end; ++c)
    {
        if (*c == '[')
            *c = '<';
        else if (*c == ']')
            *c = '>';
    }
}
}

XmlParser::XmlParser() = default;

XmlParser::~XmlParser()
{
    Release();
}

// Closes the file only if Parse was told to own it, and resets the reading state. An owned file
// stays open after parsing until this runs again. Trees already returned are unaffected, since
// ParseData moved their document into the root.
void XmlParser::Release()
{
    if (m_file != nullptr && m_ownsFile)
        FileSystem::Instance()->Close(m_file);
    m_file = nullptr;
    m_document.reset();
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_endReached = false;
}

char* XmlParser::NewDocument(int size)
{
    m_document = std::make_unique<XmlDocument>();
    // Widened before one is added, so a size of INT_MAX does not overflow.
    char* text = m_document->NewText(static_cast<size_t>(size) + 1);
    text[size] = kSentinel;
    m_data = text;
    m_size = size;
    return text;
}

std::unique_ptr<XmlNode> XmlParser::Open(const char* path)
{
    File* file = FileSystem::Instance()->OpenRead(path, true);
    if (file == nullptr)
        return nullptr;
    // Set before parsing: ParseData looks for NUL bytes only while a name is set, and ErrorPlace
    // puts the name in its messages.
    m_sourceName = path;
    std::unique_ptr<XmlNode> root = Parse(file, true);
    if (root && ReadDataIsNotText())
    {
        DebugError("XmlParser::Open: %s is not 8-bit text (binary or UTF-16), not read\n", path);
        root.reset();
    }
    else if (!root)
        DebugError("XmlParser::Open: %s holds no XML element (empty, binary or not 8-bit text)\n", path);
    m_sourceName.clear();
    return root;
}

std::unique_ptr<XmlNode> XmlParser::Parse(File* file, bool owns)
{
    Release();
    m_file = file;
    m_ownsFile = owns;
    if (file == nullptr)
        return nullptr;

    file->seek(0, File::kSeekEnd);
    // A failed tell, being negative, counts as an empty file.
    const int size = std::max(file->tell(), 0);
    file->seek(0, File::kSeekSet);
    char* bytes = NewDocument(size);
    // A failed read counts as no bytes, and a short one shrinks the data: if 60 of 100 bytes
    // arrive, m_size becomes 60 and a sentinel is set at index 60, so no scan runs into the
    // unfilled rest.
    const int got = size > 0 ? std::clamp(file->read(bytes, size), 0, size) : 0;
    m_size = got;
    bytes[got] = kSentinel;
    return ParseData();
}

std::unique_ptr<XmlNode> XmlParser::ParseText(const char* text, int size)
{
    Release();
    // Null text or a negative size is parsed as empty data, which gives no root.
    if (text == nullptr || size < 0)
        size = 0;
    char* bytes = NewDocument(size);
    if (size > 0)
        std::memcpy(bytes, text, static_cast<size_t>(size));
    return ParseData();
}

std::unique_ptr<XmlNode> XmlParser::ParseData()
{
    m_position = 0;
    m_endReached = false;
    m_lastTopLevel = nullptr;
    m_openChildren.clear();
    m_openText.clear();
    // Only files that Open reads are checked for being text.
    m_dataHasNul = !m_sourceName.empty() && std::memchr(m_data, '\0', static_cast<size_t>(m_size)) != nullptr;

    ParseNode(nullptr, 0);

    std::unique_ptr<XmlNode> root;
    if (m_lastTopLevel != nullptr)
    {
        // The node lives in the document's storage, so it is moved into one the caller can own.
        // The document must go with it, because its tags, values and child tables point into that
        // storage.
        root.reset(new XmlNode(std::move(*m_lastTopLevel)));
        root->m_document = std::move(m_document);
    }
    m_document.reset();
    m_data = nullptr;
    m_lastTopLevel = nullptr;
    return root;
}

void XmlParser::ReportTooDeep()
{
    DebugError("XmlParser::ParseNode: Error in file, elements nested deeper than %d\n%s\n", kMaxDepth,
               ErrorPlace().c_str());
    // The position may move only after the report, since ErrorPlace counts the lines before it.
    // With the end flagged, every open ParseContent returns, and the tree read so far is still
    // handed back.
    m_position = m_size;
    m_endReached = true;
}

void XmlParser::ReportTagMismatch(std::string_view open, std::string_view found)
{
    // The views are not zero-terminated, so "%s" needs copies.
    DebugFatal("XmlParser::ParseNode: Error in file, opening/closing tags don't match (%s, %s)\n%s\n",
               std::string(open).c_str(), std::string(found).c_str(), ErrorPlace().c_str());
}

// The search starts behind the four characters of "<!--", so the dashes of "<!-->" do not also
// close it. An unclosed comment takes the rest of the data, and NextToken then finds the end.
void XmlParser::SkipComment()
{
    const char* data = m_data;
    const char* end = data + m_size;
    const char* from = data + m_position + 4;
    while (end - from >= 3)
    {
        // The last two bytes are left out of the search, so dash[1] and dash[2] lie within the
        // data.
        const auto* dash = static_cast<const char*>(std::memchr(from, '-', static_cast<size_t>(end - from - 2)));
        if (dash == nullptr)
            break;
        if (dash[1] == '-' && dash[2] == '>')
        {
            m_position = static_cast<int>(dash + 3 - data);
            return;
        }
        // Only one dash is skipped: in "--->" the first one fails and the second begins the match.
        from = dash + 1;
    }
    m_position = m_size;
}

// The run ends at the read position, so callers must ask before moving past it. A negative start
// means that nothing was collected.
std::string_view XmlParser::Collected(int collectedFrom) const
{
    if (collectedFrom < 0)
        return {};
    const int length = std::min(m_position - collectedFrom, kMaxTokenLength);
    return std::string_view(m_data + collectedFrom, static_cast<size_t>(length));
}

// Takes the string at the read position together with what NextToken collected right before it:
// ab"cd" gives abcd. Without a closing quote the rest of the data is the content and the end is
// flagged.
int XmlParser::QuotedToken(std::string_view& token, int collectedFrom)
{
    // No escapes: everything up to the same quote character.
    const char* data = m_data;
    const char quote = data[m_position];
    const std::string_view collected = Collected(collectedFrom);
    const int contentStart = m_position + 1;
    const auto* close =
        static_cast<const char*>(std::memchr(data + contentStart, quote, static_cast<size_t>(m_size - contentStart)));
    const int contentEnd = close != nullptr ? static_cast<int>(close - data) : m_size;
    const std::string_view content(data + contentStart, static_cast<size_t>(contentEnd - contentStart));
    if (close != nullptr)
    {
        m_position = contentEnd + 1;
    }
    else
    {
        m_position = m_size;
        m_endReached = true;
    }

    if (collectedFrom < 0)
    {
        token = content.substr(0, kMaxTokenLength);
        return kText;
    }
    // Characters collected before the quote stay in front of its contents.
    std::string& joined = m_document->NewToken(collected);
    // Collected returns at most kMaxTokenLength characters, so the subtraction cannot wrap; 1000
    // characters before the quote leave room for 23.
    joined.append(content.substr(0, kMaxTokenLength - collected.size()));
    token = joined;
    return kText;
}

// Gathers a run of words or of blanks until a character of another kind follows, which stays
// unread for the next call. For "a >" that gives "a" and the tag end in attribute mode, with a
// blank token between them in text mode.
int XmlParser::NextToken(std::string_view& token, bool textMode)
{
    const char* data = m_data;
    int collectedFrom = -1;
    bool collectingBlanks = false;
    for (;;)
    {
        if (m_position >= m_size)
        {
            m_endReached = true;
            token = Collected(collectedFrom);
            return kText;
        }
        const char c = data[m_position];
        CharClass charClass = ClassOf(c);
        if (charClass == kSlashChar && data[m_position + 1] != '>')
            charClass = kWordChar;

        switch (charClass)
        {
        case kQuoteChar:
            return QuotedToken(token, collectedFrom);

        case kBlankChar:
            if (collectedFrom >= 0 && !collectingBlanks)
            {
                token = Collected(collectedFrom);
                return kText;
            }
            if (collectedFrom < 0 && textMode)
            {
                collectedFrom = m_position;
                collectingBlanks = true;
            }
            ++m_position;
            while (IsBlankAt(data, m_position))
                ++m_position;
            continue;

        case kWordChar:
            if (collectingBlanks)
            {
                token = Collected(collectedFrom);
                return kText;
            }
            if (collectedFrom < 0)
                collectedFrom = m_position;
            ++m_position;
            while (IsWordAt(data, m_position))
                ++m_position;
            continue;

        case kMarkupChar:
        case kSlashChar:
            break;
        }

        // Markup ends a run but is not consumed; the next call meets it with nothing collected and
        // returns it.
        if (collectedFrom >= 0)
        {
            token = Collected(collectedFrom);
            return kText;
        }
        token = {};
        if (c == '<')
        {
            // Comments yield no token, but they end the run before them, so the text on either
            // side stays in separate pieces.
            if (m_size - m_position >= 4 && std::memcmp(data + m_position, "<!--", 4) == 0)
            {
                SkipComment();
                continue;
            }
            if (data[m_position + 1] == '/')
            {
                m_position += 2;
                return kCloseTag;
            }
            ++m_position;
            return kOpenTag;
        }
        if (c == '>')
        {
            ++m_position;
            return kTagEnd;
        }
        if (c == '=')
        {
            ++m_position;
            return kEquals;
        }
        m_position += 2;
        return kEmptyEnd;
    }
}

// Reads the content of parent, whose start tag is already consumed, up to its closing tag or the
// end of the data. The top-level call has no element to finish.
XmlNode* XmlParser::ParseNode(XmlNode* parent, int depth)
{
    if (m_endReached)
        return nullptr;
    // The content of the outermost element has depth 1, so 256 nested elements pass and the
    // content of the 257th is refused.
    if (depth > kMaxDepth)
    {
        ReportTooDeep();
        return nullptr;
    }
    if (parent == nullptr)
        return ParseContent(nullptr, depth, kNoText);

    // Both lists are stacks shared by the open elements; these sizes mark where this element's
    // entries begin.
    const size_t firstChild = m_openChildren.size();
    const size_t firstTextPiece = m_openText.size();
    XmlNode* result = ParseContent(parent, depth, firstTextPiece);
    FinishElement(parent, firstChild, firstTextPiece);
    return result;
}

// Copies the element's entries into the document and cuts both stacks back. Inner elements have
// already removed theirs: in <a><b><c/></b></a> the list holds b and c when b finishes with the
// child c, and only b when a finishes.
void XmlParser::FinishElement(XmlNode* node, size_t firstChild, size_t firstTextPiece)
{
    const std::span<const std::string_view> text(m_openText.data() + firstTextPiece,
                                                  m_openText.size() - firstTextPiece);
    node->m_textPieces = m_document->NewTextPieces(text);
    node->m_textPieceCount = static_cast<int>(text.size());
    m_openText.resize(firstTextPiece);
    const std::span<XmlNode* const> children(m_openChildren.data() + firstChild, m_openChildren.size() - firstChild);
    node->m_children = m_document->NewChildTable(children);
    node->m_childCount = static_cast<int>(children.size());
    m_openChildren.resize(firstChild);
}

XmlParser::QuickForm XmlParser::QuickContent(std::string_view& token)
{
    const char* data = m_data;
    const int start = m_position;
    if (IsBlankAt(data, start))
    {
        int end = start + 1;
        while (IsBlankAt(data, end))
            ++end;
        // A quote would join the run to a string, the end needs its flag.
        if (end >= m_size || ClassOf(data[end]) == kQuoteChar)
            return kNotQuick;
        token = std::string_view(data + start, static_cast<size_t>(std::min(end - start, kMaxTokenLength)));
        m_position = end;
        return kQuickBlanks;
    }
    // The sentinel is itself a "<", so only the position tells markup from the end.
    if (data[start] != '<' || start >= m_size)
        return kNotQuick;
    const bool closing = data[start + 1] == '/';
    const int nameStart = closing ? start + 2 : start + 1;
    // "!" may open a comment.
    if (ClassOf(data[nameStart]) != kWordChar || data[nameStart] == '!')
        return kNotQuick;
    int end = nameStart + 1;
    while (IsWordAt(data, end))
        ++end;
    // A closing name needs ">" right behind it, because that is consumed too; "</a >" goes the
    // slow way. A quote after an opening name would become part of the tag.
    if (end >= m_size || (closing ? data[end] != '>' : ClassOf(data[end]) == kQuoteChar))
        return kNotQuick;
    token = std::string_view(data + nameStart, static_cast<size_t>(std::min(end - nameStart, kMaxTokenLength)));
    // After an opening name the position stops there, and ParseAttributes goes on from it.
    m_position = closing ? end + 1 : end;
    return closing ? kQuickClose : kQuickOpen;
}

// Words and blanks arrive as separate tokens, so the three adjacent views of "a b" grow into one
// piece. In "a=b" the dropped "=" leaves a gap, and two pieces remain.
void XmlParser::AddText(size_t firstTextPiece, std::string_view token)
{
    if (firstTextPiece == kNoText || token.empty())
        return;
    // A piece that continues the element's last one joins it.
    if (m_openText.size() > firstTextPiece)
    {
        std::string_view& last = m_openText.back();
        if (last.data() + last.size() == token.data())
        {
            last = std::string_view(last.data(), last.size() + token.size());
            return;
        }
    }
    m_openText.push_back(token);
}

// Loops over the content of one element, or over the whole data when parent is null, and returns
// the last child read or null. Data that ends with elements still open is no error: each level
// returns and ParseNode stores what it has.
XmlNode* XmlParser::ParseContent(XmlNode* parent, int depth, size_t firstTextPiece)
{
    XmlNode* result = nullptr;
    std::string_view token;
    for (;;)
    {
        const QuickForm quick = QuickContent(token);
        // QuickForm shares its values with TokenKind, so the tests below serve both paths.
        const int kind = quick != kNotQuick ? quick : NextToken(token, true);
        // The token becomes the tag itself (copies of views here cost more
        // than they seem: the processor stalls reloading them whole).
        if (kind == kCloseTag)
        {
            if (quick == kNotQuick)
                NextToken(token, true);
            // At the top level no element is open, so any closing tag mismatches.
            if (parent == nullptr || token != parent->m_tag)
                ReportTagMismatch(parent != nullptr ? parent->m_tag : std::string_view(), token);
            // Must follow the comparison, because it overwrites token. A quick closing tag has
            // already consumed its ">".
            while (quick == kNotQuick && !m_endReached && NextToken(token, true) != kTagEnd)
            {
            }
            return result;
        }
        if (kind == kOpenTag)
        {
            if (quick == kNotQuick)
                NextToken(token, true);
            XmlNode* node = m_document->NewNode(token);
            // Listed before its content is read, so the node falls into its parent's entries and
            // not its own.
            if (parent != nullptr)
                m_openChildren.push_back(node);
            else
                m_lastTopLevel = node;
            result = node;
            // Only a tag ended by ">" has content; after "/>", or when the data ends inside the
            // tag, no closing tag is awaited.
            if (ParseAttributes(node) == kTagEnd)
                ParseNode(node, depth + 1);
        }
        else
        {
            // A stray ">", "=" or "/>" comes with an empty token, which AddText drops.
            AddText(firstTextPiece, token);
        }
        if (m_endReached)
            return result;
    }
}

XmlParser::QuickForm XmlParser::QuickAttributes()
{
    const char* data = m_data;
    // Local copies; every way out of the loop passes the lines that write them back, so attributes
    // read before a break are kept.
    XmlAttributeView* first = m_tagAttributes;
    size_t count = m_tagAttributeCount;
    int position = m_position;
    QuickForm form = kNotQuick;
    for (;;)
    {
        while (IsBlankAt(data, position))
            ++position;
        if (data[position] == '>')
        {
            form = kQuickTagEnd;
            m_position = position + 1;
            break;
        }
        if (data[position] == '/' && data[position + 1] == '>')
        {
            form = kQuickEmptyEnd;
            m_position = position + 2;
            break;
        }
        const int nameStart = position;
        while (IsWordAt(data, position))
            ++position;
        const int nameEnd = position;
        if (nameEnd == nameStart)
            break;
        while (IsBlankAt(data, position))
            ++position;
        if (data[position] != '=')
            break;
        ++position;
        while (IsBlankAt(data, position))
            ++position;
        const char quote = data[position];
        if (ClassOf(quote) != kQuoteChar)
            break;
        // One pass finds the closing quote and turns brackets into angle
        // brackets; the sentinel stops it at the end of the data. A value
        // left open is the slow path's, which replaces the same brackets.
        const int valueStart = position + 1;
        char* value = const_cast<char*>(data) + valueStart;
        for (;; ++value)
        {
            while (!kValueStops[static_cast<unsigned char>(*value)])
                ++value;
            // A "<" within the value looks just like the sentinel, so the address decides whether
            // the data has ended.
            if (*value == quote || value == data + m_size)
                break;
            if (*value == '[')
                *value = '<';
            else if (*value == ']')
                *value = '>';
        }
        if (*value != quote)
            break;
        const int valueEnd = static_cast<int>(value - data);
        first = m_document->AddAttribute(
            first, count,
            std::string_view(data + nameStart, static_cast<size_t>(std::min(nameEnd - nameStart, kMaxTokenLength))),
            std::string_view(data + valueStart,
                             static_cast<size_t>(std::min(valueEnd - valueStart, kMaxTokenLength))));
        ++count;
        position = valueEnd + 1;
        // Moved only after a complete attribute, so a break anywhere above leaves the unfinished
        // one to NextToken from its name on.
        m_position = position;
    }
    m_tagAttributes = first;
    m_tagAttributeCount = count;
    return form;
}

// Returns how the tag ended, which tells ParseContent whether content follows; kText means the
// data ended first. A slow round handles one attribute, such as w=5, and then the quick way is
// tried again.
int XmlParser::ParseAttributes(XmlNode* node)
{
    // name "=" value, until ">" or "/>". A tag that ends early (a name
    // without a value) ends there instead of swallowing the content.
    m_tagAttributes = nullptr;
    m_tagAttributeCount = 0;
    int end = kText;
    while (!m_endReached)
    {
        const QuickForm quick = QuickAttributes();
        if (quick != kNotQuick)
        {
            end = quick;
            break;
        }
        XmlAttributeView attribute;
        std::string_view equals;
        end = NextToken(attribute.name, false);
        if (end == kTagEnd || end == kEmptyEnd)
            break;
        end = NextToken(equals, false);
        if (end == kTagEnd || end == kEmptyEnd)
        {
            // In <a b> the name b gets an empty value, and the tag's end is already consumed.
            AddAttribute(attribute.name, attribute.value);
            break;
        }
        end = NextToken(attribute.value, false);
        ReplaceBrackets(attribute.value);
        AddAttribute(attribute.name, attribute.value);
        // In <a b=> the end arrives in place of the value, which stays empty.
        if (end == kTagEnd || end == kEmptyEnd)
            break;
    }
    node->m_attributes = m_tagAttributes;
    node->m_attributeCount = static_cast<int>(m_tagAttributeCount);
    return end;
}

void XmlParser::AddAttribute(std::string_view name, std::string_view value)
{
    // Expects the count without the new attribute, so it is raised afterwards.
    m_tagAttributes = m_document->AddAttribute(m_tagAttributes, m_tagAttributeCount, name, value);
    ++m_tagAttributeCount;
}
