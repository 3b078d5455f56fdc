#include "core/XmlParser.h"

#include <algorithm>

// Kept apart from the parsing itself: it only reads the data and the read
// position, so the parser can change without touching how errors are placed.
std::string XmlParser::ErrorPlace() const
{
    const int end = std::clamp(m_position, 0, m_size);
    const long line = m_data != nullptr ? 1 + std::count(m_data, m_data + end, '\n') : 1;
    return "in " + (m_sourceName.empty() ? std::string("XML text") : m_sourceName) + ", line " + std::to_string(line);
}

bool XmlParser::ReadDataIsNotText() const
{
    return m_dataHasNul;
}
