/*
 * Reads the number at the start of a text digit by digit, saturating instead of overflowing.
 */
#include "pet/DecimalText.h"

#include <cctype>
#include <climits>
#include <cstdint>

int DecimalValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // One above INT_MAX is kept so that "-2147483648" comes out exactly. Capping after each
        // digit also keeps the int64_t from overflowing.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}
