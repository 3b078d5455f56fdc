/*
 * Starts all lines empty and answers an out-of-range index with an empty string.
 */
#include "graphics/OnScreenTrace.h"

OnScreenTrace::OnScreenTrace()
{
    for (char* line : m_lines)
        line[0] = '\0';
}

const char* OnScreenTrace::GetLine(int index) const
{
    if (index < 0 || index >= kLineCount)
        return "";
    return m_lines[index];
}
