/*
 * Holds one registry for loaders and one for streams, each built on first use.
 */
#include "framework/SampleLoader.h"
#include "framework/SampleStream.h"

Factory<SampleLoader>& SampleLoaderRegistry()
{
    static Factory<SampleLoader> registry;
    return registry;
}

Factory<SampleStream>& SampleStreamRegistry()
{
    static Factory<SampleStream> registry;
    return registry;
}
