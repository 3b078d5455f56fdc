#pragma once

#include "core/Factory.h"

#include <string>

struct SampleInfo;

// Decodes a sound file piece by piece, for music.
class SampleStream
{
public:
    virtual ~SampleStream() = default;
    virtual bool Exists(const std::string& name) = 0;
    // Fills in rate, bits and channels; no data.
    virtual bool Open(const std::string& name, SampleInfo& info) = 0;
    virtual bool Close() = 0;
    // Decodes at most count bytes into buffer and returns how many; 0 at the
    // end of the stream or on an error.
    virtual int Refill(void* buffer, int count) = 0;
    virtual void Rewind() {}
    // True when the last Refill reached the end and started the file again.
    virtual bool Wrapped() = 0;
};

Factory<SampleStream>& SampleStreamRegistry();
