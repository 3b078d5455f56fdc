/*
 * Checks that the registry knows a fixed set of element kinds and that each kind survives a trip
 * through the settings text. An element is created by name, its default text is edited from a
 * table, read and written again, and a second new element then has to reproduce that text exactly.
 * A kind added to the registry needs a place both in the list of names and in the table.
 */
#include "SceneText.h"

#include "scene/GameElement.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using ElementRegistryTest = RecordedScene;

// One kind and the entries to change in its text.
struct KindCase
{
    // Serves as the registry key, the expected class name and the block header in the settings
    // text.
    const char* name;
    // Entries set to values other than the defaults before the round trip.
    std::vector<std::pair<std::string, std::string>> values;
};

// Values must be spelled exactly as the serializer writes them, since the test searches the
// written text for them: floats carry six decimals, so a half is 0.500000, and integers carry
// none. Keys must match in capitals too, which differ between kinds.
const KindCase kKinds[] = {
    {"AnimatedClumpElement",
     {{"group", "4"}, {"alpha clip", "90"}, {"anim count", "2"}, {"start animation", "1"}, {"animation mode", "3"},
      {"animation speed", "0.500000"}}},
    {"BillboardElement",
     {{"group", "5"}, {"position", "1.000000 2.000000 3.000000"}, {"size", "2.500000"}, {"only y axis", "0"},
      {"blend src", "1"}, {"blend dest", "9"}, {"blink on time", "0.250000"}, {"color", "1.000000 0.500000 0.250000 0.750000"}}},
    {"ClumpElement",
     {{"displayDistance", "40"}, {"z-write", "0"}, {"override blend mode", "1"}, {"Blend Src", "1"},
      {"cull mode", "2"}, {"modify color", "1"}, {"color", "1.000000 0.500000 0.000000 1.000000"}}},
    {"GeFastParticleSystem",
     {{"priority", "0"}, {"Base Position", "4.000000 5.000000 6.000000"}, {"quality", "2"}, {"sorting offset", "12.000000"},
      {"numParticles", "64"}, {"emitter", "33.000000"}, {"gravity", "0.000000 -1.000000 0.000000"}, {"Z Write", "1"}}},
    {"GeParticleSystem",
     {{"Visible", "0"}, {"quality", "1"}, {"enable fog", "0"}, {"Max. Particles", "77"}, {"Emitter Speed", "9.000000"},
      {"Actions Count", "2"}, {"row count", "4"}, {"Start Color", "0.000000 1.000000 0.000000 1.000000"}}},
    {"Lensflares",
     {{"Light Position", "7.000000 8.000000 9.000000"}, {"count", "2"}, {"Enabled", "0"}}},
};
}

TEST_F(ElementRegistryTest, HoldsExactlyTheSixKinds)
{
    std::vector<std::string> names;
    for (const auto& entry : GameElementRegistry().Entries())
        names.push_back(entry.first);
    // The comparison covers order as well as content, and the registry lists its names
    // alphabetically.
    EXPECT_EQ(names, (std::vector<std::string>{"AnimatedClumpElement", "BillboardElement", "ClumpElement",
                                                "GeFastParticleSystem", "GeParticleSystem", "Lensflares"}));
}

// Each kind, made by name, takes changed values from the settings text, and
// writes exactly the text it read; a second element reading that text agrees.
TEST_F(ElementRegistryTest, EveryKindRoundTripsThroughTheSettingsText)
{
    for (const KindCase& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        // The caller owns the element that Create returns.
        std::unique_ptr<GameElement> first(GameElementRegistry().Create(kind.name, false));
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetClassName(), kind.name);
        // The name passed to WriteSettings labels the block in the text only. The element itself
        // still has no name.
        EXPECT_EQ(first->GetName(), nullptr);
        const std::string defaults = WriteSettings(*first, "element");
        // A kind writes one block for its own class and one for the GameElement base.
        EXPECT_NE(defaults.find(std::string("[") + kind.name + "] \"element\""), std::string::npos) << defaults;
        EXPECT_NE(defaults.find("[GameElement] \"element\""), std::string::npos) << defaults;

        std::string edited = defaults;
        for (const auto& [key, value] : kind.values)
        {
            // A misspelled key must stop the test here, as there would be no entry to replace.
            ASSERT_NE(edited.find("\"" + key + "\""), std::string::npos) << key << " in\n" << defaults;
            edited = WithValue(edited, key, value);
        }
        ReadSettings(*first, "element", edited);
        const std::string written = WriteSettings(*first, "element");
        for (const auto& [key, value] : kind.values)
            EXPECT_NE(written.find("\"" + key + "\" " + value), std::string::npos) << key << " in\n" << written;

        std::unique_ptr<GameElement> second(GameElementRegistry().Create(kind.name, false));
        ReadSettings(*second, "element", written);
        // Comparing the whole text also covers the entries that the table does not mention.
        EXPECT_EQ(WriteSettings(*second, "element"), written);
    }
}

TEST_F(ElementRegistryTest, UnknownNameIsReportedByTheRegistry)
{
    // An unknown name gives null, so callers have to check the result.
    EXPECT_EQ(GameElementRegistry().Create("ArrowElement", false), nullptr);
}
