#pragma once

#include <string>

// The help box shown on the first visit of a location: its text keys are
// "First" + the location + "Box" (title) and "Body"; confirming it leads to
// the location's state. Position: the info box's height 1..5.
struct FirstVisitInfo
{
    const char* location = nullptr;
    const char* nextState = nullptr;
    int position = 0;

    std::string GetTitleKey() const { return std::string("First") + location + "Box"; }
    std::string GetBodyKey() const { return std::string("First") + location + "Body"; }

    // Null for the locations without help: 8, 9, every id above 26 and
    // below 0.
    static const FirstVisitInfo* ForLocation(int locationId);
};
