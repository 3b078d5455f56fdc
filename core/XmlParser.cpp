#include "core/XmlParser.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <cstring>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Collects a token's characters; past the limit they are consumed but dropped.
void Collect(std::string& token, char c)
{
    if (static_cast<int>(token.size()) < XmlParser::kMaxTokenLength)
        token += c;
}
}

XmlParser::~XmlParser()
{
    Release();
}

void XmlParser::Release()
{
    if (m_file != nullptr && m_ownsFile)
        FileSystem::Instance()->Close(m_file);
    m_file = nullptr;
    m_data.clear();
    m_data.shrink_to_fit();
    m_position = 0;
    m_endReached = false;
}

std::unique_ptr<XmlNode> XmlParser::Open(const char* path)
{
    File* file = FileSystem::Instance()->OpenRead(path, true);
    if (file == nullptr)
        return nullptr;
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
    const int size = file->tell();
    file->seek(0, File::kSeekSet);
    if (size > 0)
    {
        m_data.resize(static_cast<size_t>(size));
        const int got = file->read(m_data.data(), size);
        m_data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return ParseData();
}

std::unique_ptr<XmlNode> XmlParser::ParseText(const char* text, int size)
{
    Release();
    if (text != nullptr && size > 0)
        m_data.assign(text, text + size);
    return ParseData();
}

std::unique_ptr<XmlNode> XmlParser::ParseData()
{
    m_position = 0;
    m_endReached = false;
    m_topLevel.reset();
    ParseNode(nullptr, 0);
    return std::move(m_topLevel);
}

void XmlParser::SkipComment()
{
    const int size = static_cast<int>(m_data.size());
    m_position += 4;
    while (m_position + 2 < size)
    {
        if (m_data[m_position] == '-' && m_data[m_position + 1] == '-' && m_data[m_position + 2] == '>')
        {
            m_position += 3;
            return;
        }
        ++m_position;
    }
    m_position = size;
}

int XmlParser::NextToken(std::string& token, bool textMode)
{
    enum class Collecting
    {
        Nothing,
        Word,
        Blanks,
    };
    token.clear();
    Collecting collecting = Collecting::Nothing;
    const int size = static_cast<int>(m_data.size());
    const char* data = m_data.data();

    while (m_position < size)
    {
        const char c = data[m_position];
        const char next = m_position + 1 < size ? data[m_position + 1] : '\0';

        if (c == '"' || c == '\'')
        {
            // No escapes: everything up to the same quote character.
            ++m_position;
            while (m_position < size && data[m_position] != c)
                Collect(token, data[m_position++]);
            if (m_position >= size)
                break;
            ++m_position;
            return kText;
        }
        if (IsBlank(c))
        {
            if (collecting == Collecting::Word)
                return kText;
            ++m_position;
            if (textMode)
            {
                Collect(token, c);
                collecting = Collecting::Blanks;
            }
            continue;
        }
        if (c == '<' || c == '>' || c == '=' || (c == '/' && next == '>'))
        {
            if (collecting != Collecting::Nothing)
                return kText;
            if (c == '<' && m_position + 3 < size && std::memcmp(data + m_position, "<!--", 4) == 0)
            {
                SkipComment();
                continue;
            }
            if (c == '<' && next == '/')
            {
                m_position += 2;
                return kCloseTag;
            }
            if (c == '<')
            {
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
        if (collecting == Collecting::Blanks)
            return kText;
        Collect(token, c);
        collecting = Collecting::Word;
        ++m_position;
    }
    m_endReached = true;
    return kText;
}

XmlNode* XmlParser::ParseNode(XmlNode* parent, int depth)
{
    if (m_endReached)
        return nullptr;
    if (depth > kMaxDepth)
    {
        DebugError("XmlParser::ParseNode: Error in file, elements nested deeper than %d\n%s\n", kMaxDepth,
                   ErrorPlace().c_str());
        m_position = static_cast<int>(m_data.size());
        m_endReached = true;
        return nullptr;
    }

    XmlNode* result = nullptr;
    std::string token;
    for (;;)
    {
        const int kind = NextToken(token, true);
        if (kind == kCloseTag)
        {
            std::string name;
            NextToken(name, true);
            const char* parentTag = parent != nullptr ? parent->GetTag().c_str() : "";
            // At the top level no element is open, so any closing tag mismatches.
            if (parent == nullptr || name != parent->GetTag())
                DebugFatal("XmlParser::ParseNode: Error in file, opening/closing tags don't match (%s, %s)\n%s\n",
                           parentTag, name.c_str(), ErrorPlace().c_str());
            while (!m_endReached && NextToken(token, true) != kTagEnd)
            {
            }
            return result;
        }
        if (kind == kOpenTag)
        {
            std::string tag;
            NextToken(tag, true);
            auto created = std::make_unique<XmlNode>(std::move(tag));
            XmlNode* node = created.get();
            if (parent != nullptr)
                parent->AddChild(std::move(created));
            else
                m_topLevel = std::move(created);
            result = node;

            // name "=" value, until ">" or "/>". A tag that ends early (a name
            // without a value) ends there instead of swallowing the content.
            int end = kText;
            while (!m_endReached)
            {
                std::string name;
                std::string equals;
                std::string value;
                end = NextToken(name, false);
                if (end == kTagEnd || end == kEmptyEnd)
                    break;
                end = NextToken(equals, false);
                if (end == kTagEnd || end == kEmptyEnd)
                {
                    node->AddAttribute(std::move(name), std::string());
                    break;
                }
                end = NextToken(value, false);
                for (char& c : value)
                {
                    if (c == '[')
                        c = '<';
                    else if (c == ']')
                        c = '>';
                }
                node->AddAttribute(std::move(name), std::move(value));
                if (end == kTagEnd || end == kEmptyEnd)
                    break;
            }
            if (end == kTagEnd)
                ParseNode(node, depth + 1);
        }
        else if (parent != nullptr)
        {
            parent->AppendText(token);
        }
        if (m_endReached)
            return result;
    }
}
