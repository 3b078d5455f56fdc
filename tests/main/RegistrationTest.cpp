/*
 * Checks that classes registered by static registrars can be found in their registries when the
 * program runs. One test creates an object by name through the fixture registry; the other walks a
 * table of names and asks the matching registry for each. No test calls a registrar itself, so a
 * failure points to linking or to a changed name.
 */
#include "core/Factory.h"
#include "framework/SampleLoader.h"
#include "framework/SampleStream.h"
#include "graphics/RenderObject.h"
#include "scene/GameElement.h"
#include "fixture_lib/FixtureRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Taking the accessor as a template argument gives registries of different types one common
// function signature, so they fit in a single table.
template <auto Accessor>
bool Registered(const std::string& name)
{
    return Accessor().Contains(name);
}

struct Registration
{
    // Used only in the failure message; the lookup goes through the function pointer, so the two
    // must be kept in step by hand.
    const char* registry;
    const char* name;
    bool (*registered)(const std::string& name);
};

// Every name a library registers statically; a name missing here at run
// time means its registrar did not reach the program.
const Registration kRegistrations[] = {
    {"FixtureWidgetRegistry", "UnreferencedWidget", &Registered<FixtureWidgetRegistry>},
    {"SampleLoaderRegistry", "OggLoader", &Registered<SampleLoaderRegistry>},
    {"SampleStreamRegistry", "OggStream", &Registered<SampleStreamRegistry>},
    {"RenderObjectRegistry", "Billboard", &Registered<RenderObjectRegistry>},
    {"RenderObjectRegistry", "Fog", &Registered<RenderObjectRegistry>},
    {"RenderObjectRegistry", "Rain", &Registered<RenderObjectRegistry>},
    {"RenderObjectRegistry", "RenderObjectsList", &Registered<RenderObjectRegistry>},
    {"RenderObjectRegistry", "ParticleSystem", &Registered<RenderObjectRegistry>},
    {"GameElementRegistry", "AnimatedClumpElement", &Registered<GameElementRegistry>},
    {"GameElementRegistry", "BillboardElement", &Registered<GameElementRegistry>},
    {"GameElementRegistry", "ClumpElement", &Registered<GameElementRegistry>},
    {"GameElementRegistry", "GeFastParticleSystem", &Registered<GameElementRegistry>},
    {"GameElementRegistry", "GeParticleSystem", &Registered<GameElementRegistry>},
    {"GameElementRegistry", "Lensflares", &Registered<GameElementRegistry>},
};
}

TEST(RegistrationTest, RegistrarsInUnreferencedFilesSurviveLinking)
{
    std::unique_ptr<FixtureWidget> widget(FixtureWidgetRegistry().Create("UnreferencedWidget", false));
    // Stops the test here on a null widget, as the next line calls through it.
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->Kind(), "unreferenced");
}

TEST(RegistrationTest, EveryRegisteredNameIsFound)
{
    // A failed expectation does not end the loop, so one run lists every missing name, in the form
    // "GameElementRegistry: Lensflares".
    for (const Registration& registration : kRegistrations)
        EXPECT_TRUE(registration.registered(registration.name)) << registration.registry << ": " << registration.name;
}
