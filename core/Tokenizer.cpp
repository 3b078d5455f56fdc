/*
 * Cuts a text into tokens once, in the constructor, and hands them out later as typed values. The
 * readers go through Next, which moves one shared cursor, so the order of calls decides which
 * token each gets. Skip moves the same cursor, backwards too for a negative count.
 */
#include "core/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

Tokenizer::Tokenizer(const std::string& text, const std::string& delimiters) : m_text(text)
{
    // Cut at ",", the text ",a,,b" gives "a" and "b".
    size_t start = 0;
    while (start < m_text.size())
    {
        start = m_text.find_first_not_of(delimiters, start);
        if (start == std::string::npos)
            break;
        size_t end = m_text.find_first_of(delimiters, start);
        if (end == std::string::npos)
            end = m_text.size();
        m_tokens.push_back(m_text.substr(start, end - start));
        start = end;
    }
}

void Tokenizer::Skip(int count)
{
    m_cursor = std::clamp(m_cursor + count, 0, Count());
}

const std::string* Tokenizer::Next()
{
    if (m_cursor >= Count())
        return nullptr;
    return &m_tokens[static_cast<size_t>(m_cursor++)];
}

std::string Tokenizer::NextString()
{
    const std::string* token = Next();
    return token != nullptr ? *token : std::string();
}

int Tokenizer::NextInt()
{
    const std::string* token = Next();
    if (token == nullptr)
        return 0;
    // Scans like "%d" but an out-of-range number saturates instead of being
    // undefined.
    const long value = std::strtol(token->c_str(), nullptr, 10);
    // Where long has 64 bits, 3000000000 arrives whole and becomes 2147483647 here.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float Tokenizer::NextFloat()
{
    const std::string* token = Next();
    if (token == nullptr)
        return 0.0f;
    return std::strtof(token->c_str(), nullptr);
}

bool Tokenizer::NextBool()
{
    // The word "true" does not scan as a number and so reads as false.
    return NextInt() != 0;
}
