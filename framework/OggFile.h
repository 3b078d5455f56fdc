#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

// What the Ogg loader and stream share: the name rule and a decoder over the
// whole file held in memory.
namespace OggFile
{
// A name with a '.' must end in "ogg" in any letter case and exist; a name
// without one is looked up with ".OGG" appended.
bool Exists(const std::string& name);
// The name as it is opened: ".OGG" appended when it has no '.'.
std::string FileName(const std::string& name);

enum class ReadResult
{
    Ok,
    Empty,
    NoMemory,
    Unreadable,
};
// Reads the file whole (pack archives searched) into bytes.
ReadResult ReadWhole(const std::string& fileName, std::vector<uint8_t>& bytes);

// Opens the decoder on the bytes in memory; the bytes must outlive it.
bool OpenDecoder(OggVorbis_File& decoder, const std::vector<uint8_t>& bytes);

// Decodes 16-bit signed little-endian PCM; vorbisfile's result.
long Read(OggVorbis_File& decoder, void* buffer, int count);
}
