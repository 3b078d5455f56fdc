/*
 * Applies one file name rule, loads a whole file into memory and runs vorbisfile over those bytes.
 * Callers check the name, read the file, open the decoder and then call Read repeatedly, keeping
 * the byte vector unchanged while the decoder is in use.
 */
#include "framework/OggFile.h"

#include "core/File.h"
#include "core/FileSystem.h"
#include "core/FileUtil.h"

#include <cctype>
#include <new>

namespace OggFile
{
bool Exists(const std::string& name)
{
    // The whole path is searched, so a dot in a folder name also makes the extension check apply.
    if (name.find('.') == std::string::npos)
        return FileSystem::Instance()->Exists(name + ".OGG");
    if (name.size() < 3)
        return false;
    std::string extension = name.substr(name.size() - 3);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == "OGG" && FileSystem::Instance()->Exists(name);
}

std::string FileName(const std::string& name)
{
    return name.find('.') == std::string::npos ? name + ".OGG" : name;
}

ReadResult ReadWhole(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    const int length = FileUtil::FileLength(fileName);
    if (length <= 0)
        return ReadResult::Empty;
    try
    {
        bytes.resize(static_cast<size_t>(length));
    }
    catch (const std::bad_alloc&)
    {
        return ReadResult::NoMemory;
    }
    File* file = FileSystem::Instance()->Open(fileName, "rb", true);
    if (file == nullptr)
        return ReadResult::Unreadable;
    const int read = file->read(bytes.data(), length);
    FileSystem::Instance()->Close(file);
    // A file that shrank since its length was taken is decoded as far as it goes.
    bytes.resize(static_cast<size_t>(read > 0 ? read : 0));
    return bytes.empty() ? ReadResult::Unreadable : ReadResult::Ok;
}

bool OpenDecoder(OggVorbis_File& decoder, const std::vector<uint8_t>& bytes)
{
    // No file behind the decoder: everything it reads is the initial data.
    return ov_open(nullptr, &decoder, reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size())) ==
           0;
}

long Read(OggVorbis_File& decoder, void* buffer, int count)
{
    int bitstream = 0;
    // The arguments select little-endian, two-byte, signed samples. The result is a byte count
    // that may be less than count, 0 at the end, or negative on an error.
    return ov_read(&decoder, static_cast<char*>(buffer), count, 0, 2, 1, &bitstream);
}
}
