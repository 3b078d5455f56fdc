#pragma once

#include <string>

namespace FileUtil
{
// The size of the file or pack entry the path names; 0 and a warning when
// it is missing.
int FileLength(const std::string& path);
}
