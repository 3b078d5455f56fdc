/*
 * Expands a printf-style format while checking each conversion against the kind of argument it
 * would take. The formatter walks the text once, copying plain characters; at a percent sign it
 * parses flags, width, precision and type, then rebuilds a specification of its own and has
 * snprintf render that one piece. Star widths, star precisions and values draw on the same
 * argument index, so they must be passed in the order printf expects. The first failure ends the
 * run, and because the text grows in a private string, the caller's string stays untouched.
 */
#include "core/CheckedFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Flags, width and precision of one conversion, rebuilt for snprintf
// without the format's own length modifier.
struct Conversion
{
    std::string flags;
    std::string width;
    std::string precision;  // with its "."
    // Looked at by "c" and "s" alone, which refuse it; number conversions ignore it.
    bool longModifier = false;
    char type = 0;
};

// Enough for any conversion of a finite value with a width or precision
// below 1000; wider ones are refused.
constexpr int kPieceSize = 1200;
// Bounds a "*" value; digits written in the format are held to the same limit by their count.
constexpr int kMaxWidth = 999;

// Serves one format run: the argument index and the result are not reset. The arguments are
// borrowed and must outlive it.
class Formatter
{
public:
    Formatter(std::span<const FormatArg> args, size_t maxLength) : m_args(args), m_maxLength(maxLength) {}

    bool Run(const char* format)
    {
        const char* p = format;
        while (*p != '\0')
        {
            if (*p != '%')
            {
                Append(p, 1);
                ++p;
                continue;
            }
            ++p;
            if (*p == '%')
            {
                Append("%", 1);
                ++p;
                continue;
            }
            Conversion conversion;
            if (!Parse(p, conversion) || !Emit(conversion))
                return false;
        }
        return true;
    }

    std::string& Result() { return m_result; }

private:
    bool Parse(const char*& p, Conversion& conversion)
    {
        // The test for the terminator is needed because strchr also finds the terminating zero and
        // would let p run past the end.
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
            conversion.flags += *p++;
        if (!Number(p, conversion.width))
            return false;
        if (*p == '.')
        {
            // Stored before Number runs, which recognises a precision by this dot. A dot without
            // digits stays, and means precision 0.
            conversion.precision.push_back('.');
            ++p;
            if (!Number(p, conversion.precision))
                return false;
        }
        // Length modifiers: the argument's own kind decides the width read,
        // so they are taken and dropped; "l" before "c" or "s" would mean
        // wide characters, which no argument carries.
        while (*p != '\0' && std::strchr("hljztL", *p) != nullptr)
        {
            if (*p == 'l')
                conversion.longModifier = true;
            ++p;
        }
        // The format ended inside a conversion, as in "50%".
        if (*p == '\0')
            return false;
        conversion.type = *p++;
        return true;
    }

    // Digits or "*" (an integer argument); "$" makes it positional: refused.
    // A negative "*" width means left-justified, a negative precision none.
    bool Number(const char*& p, std::string& out)
    {
        if (*p == '*')
        {
            ++p;
            const FormatArg* arg = Next(FormatArg::Kind::Integer);
            if (arg == nullptr)
                return false;
            const long long value = arg->GetInteger();
            if (value < -kMaxWidth || value > kMaxWidth)
                return false;
            const bool precision = !out.empty() && out.back() == '.';
            // Clearing removes the dot as well, so the conversion falls back to its default
            // precision. A width of -8 is appended as it is and yields "%-8lld", which snprintf
            // reads as left-justified.
            if (precision && value < 0)
                out.clear();
            else
                out += std::to_string(value);
            return true;
        }
        const size_t start = out.size();
        while (*p >= '0' && *p <= '9')
            out += *p++;
        if (*p == '$')
            return false;
        // Counted from start, so the dot of a precision is not taken for a digit: ".999" passes,
        // ".1000" is refused.
        return out.size() - start <= 3;
    }

    const FormatArg* Next(FormatArg::Kind kind)
    {
        // The index moves on a match only; a missing argument and one of the wrong kind both give
        // null.
        if (m_next >= m_args.size() || m_args[m_next].GetKind() != kind)
            return nullptr;
        return &m_args[m_next++];
    }

    bool Emit(const Conversion& conversion)
    {
        const std::string spec = "%" + conversion.flags + conversion.width + conversion.precision;
        char piece[kPieceSize];
        int written = -1;
        switch (conversion.type)
        {
        case 'd':
        case 'i':
        {
            const FormatArg* arg = Next(FormatArg::Kind::Integer);
            if (arg == nullptr)
                return false;
            written = std::snprintf(piece, sizeof(piece), (spec + "lld").c_str(), arg->GetInteger());
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        {
            const FormatArg* arg = Next(FormatArg::Kind::Integer);
            if (arg == nullptr)
                return false;
            // As printf reads it: the bits of the argument's own width.
            unsigned long long value = static_cast<unsigned long long>(arg->GetInteger());
            // An int of -1 is widened to 64 one-bits; the mask for 4 bytes cuts it to 0xFFFFFFFF,
            // so "%x" prints ffffffff. Full-size values skip the mask, since a shift by 64 is
            // undefined.
            if (arg->GetByteSize() < static_cast<int>(sizeof(value)))
                value &= (1ull << (arg->GetByteSize() * 8)) - 1;
            written = std::snprintf(piece, sizeof(piece), (spec + "ll" + conversion.type).c_str(), value);
            break;
        }
        case 'c':
        {
            const FormatArg* arg = conversion.longModifier ? nullptr : Next(FormatArg::Kind::Integer);
            if (arg == nullptr)
                return false;
            written = std::snprintf(piece, sizeof(piece), (spec + "c").c_str(), static_cast<int>(arg->GetInteger()));
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        {
            const FormatArg* arg = Next(FormatArg::Kind::Float);
            if (arg == nullptr)
                return false;
            written = std::snprintf(piece, sizeof(piece), (spec + conversion.type).c_str(), arg->GetReal());
            break;
        }
        case 's':
        {
            const FormatArg* arg = conversion.longModifier ? nullptr : Next(FormatArg::Kind::String);
            if (arg == nullptr)
                return false;
            // A string may be longer than one piece: it goes in whole.
            if (conversion.width.empty() && conversion.precision.empty())
            {
                // Append takes the text directly, so the piece buffer does not limit it; only the
                // maximum length does.
                const char* text = arg->GetText() != nullptr ? arg->GetText() : "(null)";
                Append(text, std::strlen(text));
                return true;
            }
            written = std::snprintf(piece, sizeof(piece), (spec + "s").c_str(),
                                    arg->GetText() != nullptr ? arg->GetText() : "(null)");
            break;
        }
        case 'p':
        {
            const FormatArg* arg = Next(FormatArg::Kind::Pointer);
            if (arg == nullptr)
                return false;
            written = std::snprintf(piece, sizeof(piece), (spec + "p").c_str(), arg->GetPointer());
            break;
        }
        default:
            // "%n" writes through an argument; anything else is no conversion.
            return false;
        }
        if (written < 0)
            return false;
        // snprintf reports the length the whole text would need, even when it cut it, so the count
        // is capped at the characters the buffer holds.
        Append(piece, std::min(static_cast<size_t>(written), sizeof(piece) - 1));
        return true;
    }

    void Append(const char* text, size_t length)
    {
        // Returning early keeps the subtraction below from wrapping around. With a limit of 5 and
        // 3 characters stored, a piece of 4 adds 2. The run continues at the limit, so a later
        // mismatch still fails the format.
        if (m_result.size() >= m_maxLength)
            return;
        m_result.append(text, std::min(length, m_maxLength - m_result.size()));
    }

    std::span<const FormatArg> m_args;
    size_t m_next = 0;
    size_t m_maxLength;
    std::string m_result;
};
}

bool FormatChecked(std::string& out, const char* format, std::span<const FormatArg> args, size_t maxLength)
{
    if (format == nullptr)
        return false;
    Formatter formatter(args, maxLength);
    if (!formatter.Run(format))
        return false;
    // Reached after a complete run only, which is what leaves out unchanged on failure.
    out = std::move(formatter.Result());
    return true;
}
