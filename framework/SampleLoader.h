#pragma once

#include "core/Factory.h"

#include <string>

struct SampleInfo;

// Decodes a whole sound file into PCM.
class SampleLoader
{
public:
    virtual ~SampleLoader() = default;
    virtual bool Exists(const std::string& name) = 0;
    virtual bool Load(const std::string& name, SampleInfo& info) = 0;
};

Factory<SampleLoader>& SampleLoaderRegistry();
