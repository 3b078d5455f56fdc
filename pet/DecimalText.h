#pragma once

#include <string>

// The leading decimal integer of a data file's attribute text ("12abc" is 12,
// "" or "x" is 0), saturated to the int range.
int DecimalValue(const std::string& text);
