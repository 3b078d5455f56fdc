#pragma once

#include "framework/SampleLoader.h"

// Decodes a whole Ogg Vorbis file, for sound effects.
class OggLoader : public SampleLoader
{
public:
    bool Exists(const std::string& name) override;
    // info receives the PCM; false (logged) when the file is missing, empty,
    // not Ogg Vorbis or too large for memory. A decode error part way keeps
    // what was decoded before it.
    bool Load(const std::string& requested, SampleInfo& info) override;
};
