#pragma once

#include "core/Debug.h"

#include <cstdarg>
#include <string>

// The engine's operations on the standard string. Comparisons here decide the
// order of every name-keyed map and how path shortcuts and settings keys match.
namespace String
{
// -1, 0 or 1 in byte order, like strcmp.
int Compare(const std::string& text, const std::string& other);
bool StartsWith(const std::string& text, const std::string& prefix);
// Equal once both are lower-cased; bytes of 0x80 and above compare exactly.
bool EqualsNoCase(const std::string& text, const std::string& other);

// Change ASCII letters in place; bytes of 0x80 and above are left alone.
void MakeUpper(std::string& text);
void MakeLower(std::string& text);

// Counts beyond the text are cut to what is there; negative counts give "".
std::string Left(const std::string& text, int count);
std::string Right(const std::string& text, int count);
std::string Mid(const std::string& text, int start, int count);

// Removes blanks, tabs and newlines at both ends; carriage returns stay.
void Trim(std::string& text);

// Replaces the first occurrence of find (letter case ignored) and returns the
// index just after the inserted replacement, or -1 when find does not occur.
// An empty find never occurs, so a replace-all loop always ends.
int Replace(std::string& text, const std::string& find, const std::string& replacement);

// Sum of the characters taken as signed bytes.
int CharSum(const std::string& text);

// The text between the first two double quotes of the line; empty when the
// line has fewer than two.
std::string FirstQuoted(const char* line);
}

std::string StringFromInt(int value);
std::string StringFromFloat(float value);

// Formatted text is cut at this many characters, as every fixed text buffer
// of the engine is.
constexpr int kMaxFormattedLength = 16383;

void StringFormat(std::string& out, const char* format, ...) PW_PRINTF_FORMAT(2, 3);
std::string StringFromFormat(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
std::string StringFromFormatV(const char* format, va_list args) PW_PRINTF_FORMAT(1, 0);

// "*" matches any run of characters (also none), "?" exactly one, any other
// character itself with letter case; the whole text must be matched.
bool WildcardMatch(const char* pattern, const char* text);
// The same with letters compared without regard to case, as directory
// searches on the original platform did.
bool WildcardMatchNoCase(const char* pattern, const char* text);
