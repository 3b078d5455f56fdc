#pragma once

#include <cstdio>

namespace platform
{
// Closes a C runtime file and says whether everything written to it reached
// the disk: a full disk often refuses only the last buffered bytes, which
// the final flush sends. The file is closed either way.
bool FinishFile(std::FILE* file);
}
