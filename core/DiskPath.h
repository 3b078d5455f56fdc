#pragma once

#include <string>

// Turns an engine path ("data\pc\config.txt") into the name of the file on
// this disk: "\" becomes "/", and each component that does not exist in the
// exact letter case is replaced by the one directory entry that matches it
// case-insensitively. A component without any match stays as written (so a
// new file is created under the name given), as do all after it.
std::string ToDiskPath(const std::string& path);
