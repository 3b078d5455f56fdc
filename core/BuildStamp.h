#pragma once

// When this program was built, as the compiler's "Mmm dd yyyy" date and
// "hh:mm:ss" time. Read here only: every part of the program (and its tests)
// sees the same stamp even when its files were compiled on different days.
const char* BuildDate();
const char* BuildTime();
