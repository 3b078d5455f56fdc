#pragma once

#include "core/XmlNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class File;
class XmlDocument;

// Reads one XML data file whole into memory and builds a tree of XmlNode.
// The subset the data files use: elements, attributes with quoted or unquoted
// values, empty elements, comments; no declaration, processing instruction,
// entity, CDATA or namespace. In attribute values "[" stands for "<" and "]"
// for ">". A closing tag that does not match its element (also one at the top
// level, where no element is open) is a fatal error.
//
// One pass over the data: tokens are views into it, and the data, the nodes
// and their tables live in storage that the returned root owns.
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

    XmlParser();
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

private:
    // Where the parse stands, for error messages: the file Open was given
    // (or "XML text") and the line of the read position.
    std::string ErrorPlace() const;
    // True when the data read holds a NUL byte: binary or 16-bit text, which
    // the data files never are.
    bool ReadDataIsNotText() const;
    void Release();
    // A new document whose text holds size bytes and the sentinel; the caller
    // fills the bytes.
    char* NewDocument(int size);
    std::unique_ptr<XmlNode> ParseData();
    XmlNode* ParseNode(XmlNode* parent, int depth);
    XmlNode* ParseContent(XmlNode* parent, int depth, size_t firstTextPiece);
    int ParseAttributes(XmlNode* node);
    // Fast paths for the common forms, with the same result as the slow
    // tokens they stand for; kNotQuick, having consumed nothing, for anything
    // else. In content: a run of blanks, an element's start "<tag" (the token
    // is the tag) and a closing tag "</tag>" (the token is the tag).
    enum QuickForm
    {
        kNotQuick = -1,
        kQuickBlanks = kText,
        kQuickOpen = kOpenTag,
        kQuickClose = kCloseTag,
        kQuickTagEnd = kTagEnd,
        kQuickEmptyEnd = kEmptyEnd,
    };
    QuickForm QuickContent(std::string_view& token);
    // In a tag: any number of name="value" (blanks allowed around "="),
    // added to the tag's attributes, then the tag's end, ">" or "/>"; or
    // kNotQuick at the first other form, the attributes before it read.
    QuickForm QuickAttributes();
    void FinishElement(XmlNode* node, size_t firstChild, size_t firstTextPiece);
    void AddText(size_t firstTextPiece, std::string_view token);
    void AddAttribute(std::string_view name, std::string_view value);

    // The next token from the read position. In text mode whitespace runs are
    // tokens of their own, in attribute mode they are skipped. Word and text
    // tokens are views into the data (or, rarely, into joined storage);
    // markup tokens are empty. Returns a TokenKind.
    int NextToken(std::string_view& token, bool textMode);
    int QuotedToken(std::string_view& token, int collectedFrom);
    std::string_view Collected(int collectedFrom) const;
    void SkipComment();

    // Every error of the reader is reported here.
    void ReportTooDeep();
    [[noreturn]] void ReportTagMismatch(std::string_view open, std::string_view found);

    File* m_file = nullptr;
    int m_position = 0;
    bool m_endReached = false;
    // The data (in the document's text) and one sentinel byte after it that
    // ends every scan.
    const char* m_data = nullptr;
    int m_size = 0;
    bool m_ownsFile = true;

    // Per parse: the tree's storage and the last top-level element.
    std::unique_ptr<XmlDocument> m_document;
    XmlNode* m_lastTopLevel = nullptr;
    // The children and the pieces of text of every open element, each
    // element's run starting where the list was when the element opened.
    std::vector<XmlNode*> m_openChildren;
    std::vector<std::string_view> m_openText;
    // The attribute list of the tag being read, in the document's storage.
    XmlAttributeView* m_tagAttributes = nullptr;
    size_t m_tagAttributeCount = 0;
    // The path being read by Open, for error messages; empty otherwise.
    std::string m_sourceName;
    // Set by a parse that Open asked for: the data holds a NUL byte.
    bool m_dataHasNul = false;
};
