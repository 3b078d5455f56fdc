#pragma once

#include "core/XmlNode.h"

#include <memory>
#include <string>
#include <vector>

class File;

// Reads one XML data file whole into memory and builds a tree of XmlNode.
// The subset the data files use: elements, attributes with quoted or unquoted
// values, empty elements, comments; no declaration, processing instruction,
// entity, CDATA or namespace. In attribute values "[" stands for "<" and "]"
// for ">". A closing tag that does not match its element (also one at the top
// level, where no element is open) is a fatal error.
class XmlParser
{
public:
    // Deeper nesting is reported and parsing stops there, so a hostile file
    // cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;
    // Longer words, text runs and quoted strings are cut to this length (the
    // rest is consumed and dropped).
    static constexpr int kMaxTokenLength = 1023;

    enum TokenKind
    {
        kOpenTag = 0,   // "<"
        kCloseTag = 1,  // "</"
        kTagEnd = 2,    // ">"
        kEmptyEnd = 3,  // "/>"
        kEquals = 4,    // "="
        kText = 5,      // word, whitespace run, quoted string, or what was left at the end
    };

    XmlParser() = default;
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Opens the path (pack archives searched). None when it cannot be opened
    // (no log line) or holds no element (an error naming the file). Errors
    // met while parsing it name the file and line.
    std::unique_ptr<XmlNode> Open(const char* path);
    // Releases an earlier owned file, reads this one whole and parses it; the
    // parser closes the file through FileSystem::Close when owns is set.
    std::unique_ptr<XmlNode> Parse(File* file, bool owns);
    // Parses text already in memory (copied). Like Parse, it returns the last
    // top-level element (a well-formed file has exactly one).
    std::unique_ptr<XmlNode> ParseText(const char* text, int size);

    // The next token from the read position, copied into token; in text mode
    // whitespace runs are tokens of their own, in attribute mode they are
    // skipped. Returns a TokenKind.
    int NextToken(std::string& token, bool textMode);

private:
    // Where the parse stands, for error messages: the file Open was given
    // (or "XML text") and the line of the read position.
    std::string ErrorPlace() const;
    // True when the data read holds a NUL byte: binary or 16-bit text, which
    // the data files never are.
    bool ReadDataIsNotText() const;
    void Release();
    std::unique_ptr<XmlNode> ParseData();
    XmlNode* ParseNode(XmlNode* parent, int depth);
    void SkipComment();

    File* m_file = nullptr;
    int m_position = 0;
    bool m_endReached = false;
    std::vector<char> m_data;
    bool m_ownsFile = true;
    std::unique_ptr<XmlNode> m_topLevel;
    // The path being read by Open, for error messages; empty otherwise.
    std::string m_sourceName;
};
