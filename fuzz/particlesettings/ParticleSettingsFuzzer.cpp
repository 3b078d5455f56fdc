#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Random.h"
#include "scene/ParticleFactory.h"
#include "scene/ParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads arbitrary bytes as the settings text of a particle system (its
// counts, emitter kinds, action list and factory), then steps it on a fixed
// clock. The factory has no texture, so no file is opened.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    MemFile file;
    file.attach(bytes.data(), static_cast<int>(bytes.size()), false);
    AsciiSerializer serializer(&file, false);

    BillboardParticleFactory factory;
    factory.Init(nullptr, 5, 6, 1, 1);
    ParticleSystem system;
    system.SetParticleFactory(&factory);
    serializer.SerializeObject("fuzz", &system);

    RandomSeed(1);
    for (int step = 0; step < 4; ++step)
        system.Update(0.25f);
    return 0;
}
