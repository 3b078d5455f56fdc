/*
 * Folds a stream's final flush, earlier write errors and close into one result; null succeeds.
 */
#include "platform/os/FileFinish.h"

namespace platform
{
bool FinishFile(std::FILE* file)
{
    if (file == nullptr)
        return true;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return flushed && closed;
}
}
