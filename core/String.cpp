/*
 * Provides text helpers: comparison, slicing, trimming, replacing, wildcard matching and
 * printf-style formatting. Case is folded through LowerAscii and UpperAscii, so all functions that
 * ignore case agree on which letters are equal. The formatting functions all end in
 * StringFromFormatV, which sets the length limit, and both wildcard entries share one matcher. The
 * slicing functions answer out-of-range requests with an empty or shorter string.
 */
#include "core/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Changes A to Z only and ignores the locale; other bytes, such as accented letters, compare
// exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool Wildcard(const char* pattern, const char* text, bool ignoreCase)
{
    auto same = [ignoreCase](char a, char b) {
        return ignoreCase ? LowerAscii(a) == LowerAscii(b) : a == b;
    };
    // Greedy match with one backtrack point: the last star seen and the text
    // position it is currently standing for.
    const char* star = nullptr;
    // Example: "*ab" on "aab" first tries the star as nothing, fails at the second "a", then
    // restarts with the star standing for one character and matches.
    const char* resume = nullptr;
    while (*text != '\0')
    {
        // Tested before the literal comparison, so a star in the pattern stays a wildcard even
        // where the text has a "*".
        if (*pattern == '*')
        {
            star = pattern++;
            resume = text;
        }
        else if (*pattern != '\0' && (*pattern == '?' || same(*pattern, *text)))
        {
            ++pattern;
            ++text;
        }
        else if (star != nullptr)
        {
            // The star takes one more character and the rest of the pattern is tried again from
            // there.
            pattern = star + 1;
            text = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end may stand for nothing: "ab**" matches "ab".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}
}

namespace String
{
int Compare(const std::string& text, const std::string& other)
{
    const int result = text.compare(other);
    // Reduces the result to -1, 0 or 1, since std::string::compare promises only the sign.
    return (result > 0) - (result < 0);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EqualsNoCase(const std::string& text, const std::string& other)
{
    if (text.size() != other.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (LowerAscii(text[i]) != LowerAscii(other[i]))
            return false;
    }
    return true;
}

void MakeUpper(std::string& text)
{
    for (char& c : text)
        c = UpperAscii(c);
}

void MakeLower(std::string& text)
{
    for (char& c : text)
        c = LowerAscii(c);
}

std::string Left(const std::string& text, int count)
{
    // A negative count would become a huge size_t and return the whole text.
    if (count <= 0)
        return std::string();
    return text.substr(0, static_cast<size_t>(count));
}

std::string Right(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    const size_t n = std::min(text.size(), static_cast<size_t>(count));
    return text.substr(text.size() - n);
}

std::string Mid(const std::string& text, int start, int count)
{
    // The start is checked because substr throws when it lies beyond the end.
    if (start < 0 || count <= 0 || static_cast<size_t>(start) >= text.size())
        return std::string();
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

void Trim(std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsTrimmed(text[begin]))
        ++begin;
    size_t end = text.size();
    // Stopping at begin keeps the length from wrapping when the text is all blanks.
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
}

// Replaces only the first match, ignoring case, and returns the position just after the inserted
// text, or -1. In "say Foo now", "foo" replaced by "ab" returns 6, from which a caller could go on
// searching.
int Replace(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty() || find.size() > text.size())
        return -1;
    for (size_t i = 0; i + find.size() <= text.size(); ++i)
    {
        bool match = true;
        for (size_t j = 0; j < find.size() && match; ++j)
            match = LowerAscii(text[i + j]) == LowerAscii(find[j]);
        if (match)
        {
            text.replace(i, find.size(), replacement);
            return static_cast<int>(i + replacement.size());
        }
    }
    return -1;
}

std::string FirstQuoted(const char* line)
{
    const char* open = std::strchr(line, '"');
    // Without a closing quote the result is empty as well; a backslash does not escape a quote.
    if (open == nullptr)
        return std::string();
    const char* close = std::strchr(open + 1, '"');
    if (close == nullptr)
        return std::string();
    return std::string(open + 1, close);
}

int CharSum(const std::string& text)
{
    int sum = 0;
    // The cast fixes the sign on platforms where char is unsigned: byte 0xE9 adds -23 everywhere.
    for (const char c : text)
        sum += static_cast<signed char>(c);
    return sum;
}
}

std::string StringFromInt(int value)
{
    return StringFromFormat("%d", value);
}

std::string StringFromFloat(float value)
{
    // "%f" writes six decimals, so 1.5 becomes "1.500000".
    return StringFromFormat("%f", static_cast<double>(value));
}

std::string StringFromFormatV(const char* format, va_list args)
{
    char buffer[kMaxFormattedLength + 1];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the full text would have needed, so it is capped to what the
    // buffer holds; longer text is cut.
    return std::string(buffer, static_cast<size_t>(std::min(written, kMaxFormattedLength)));
}

void StringFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Assigned only after formatting is done, so the old characters of out may themselves be an
    // argument.
    out = StringFromFormatV(format, args);
    va_end(args);
}

std::string StringFromFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = StringFromFormatV(format, args);
    va_end(args);
    return text;
}

bool WildcardMatch(const char* pattern, const char* text)
{
    return Wildcard(pattern, text, false);
}

bool WildcardMatchNoCase(const char* pattern, const char* text)
{
    return Wildcard(pattern, text, true);
}
