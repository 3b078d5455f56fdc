/*
 * Returns the date and time strings the preprocessor inserted when this source was compiled.
 */
#include "core/BuildStamp.h"

const char* BuildDate()
{
    return __DATE__;
}

const char* BuildTime()
{
    return __TIME__;
}
