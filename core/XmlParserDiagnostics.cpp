#include "core/XmlParser.h"

#include <algorithm>

// Kept apart from the parsing itself: it only reads the data and the read
// position, so the parser can change without touching how errors are placed.
std::string XmlParser::ErrorPlace() const
{
    const size_t end = std::min(static_cast<size_t>(std::max(m_position, 0)), m_data.size());
    const long line = 1 + std::count(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(end), '\n');
    return "in " + (m_sourceName.empty() ? std::string("XML text") : m_sourceName) + ", line " + std::to_string(line);
}

bool XmlParser::ReadDataIsNotText() const
{
    return std::find(m_data.begin(), m_data.end(), '\0') != m_data.end();
}
