#pragma once

#include <string>
#include <vector>

// Splits a line into tokens at runs of the delimiter characters and reads
// them in order as typed values. No token is empty.
class Tokenizer
{
public:
    Tokenizer(const std::string& text, const std::string& delimiters);

    int Count() const { return static_cast<int>(m_tokens.size()); }
    int Remaining() const { return Count() - m_cursor; }
    // Moves the cursor; it stays within the tokens.
    void Skip(int count);

    // Each reads the token at the cursor and advances. A token that does not
    // scan as a number reads as 0; past the last token they give "", 0, 0.0
    // and false.
    std::string NextString();
    int NextInt();
    float NextFloat();
    bool NextBool();

private:
    const std::string* Next();

    std::string m_text;
    std::vector<std::string> m_tokens;
    int m_cursor = 0;
};
