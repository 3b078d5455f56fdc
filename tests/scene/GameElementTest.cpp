/*
 * Checks the behaviour that the element kinds share through their base class: defaults, settings
 * and state text, group messages, display distance and following a parent. A bare subclass without
 * drawing stands in for a real kind, so the results come from the base alone. Parents are looked
 * up by name among the elements of the current level and then cached. The tests follow that cache
 * through a first lookup, a failed one, the parent's destruction and a new read of the settings.
 */
#include "SceneLevel.h"
#include "SceneText.h"

#include "scene/GameElement.h"
#include "core/MathUtil.h"
#include "scene/GameElementSettings.h"
#include "tests/core/LogCapture.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// The base behaviour alone: placement as stored, no drawing.
class PlainElement : public GameElement
{
public:
    const char* GetClassName() const override { return "PlainElement"; }
    void Render() override {}
    void Update(float /*seconds*/) override {}
    // Passes the stored placement as the local one and receives the world placement through the
    // two pointers.
    void Follow(Vector3* position, Quaternion* rotation) { FollowParent(m_position, m_rotation, position, rotation); }
    using GameElement::SetWorldTransform;
};

// Records the hints it is given, to tell "changed" apart.
class HintRecorder : public AsciiSerializer
{
public:
    using AsciiSerializer::AsciiSerializer;
    // Keeps only the hint's text, in the order of the calls, and does not pass it on to the base
    // serializer.
    void Hint(const char* hint, const char* /*argument*/) override { hints.emplace_back(hint); }
    std::vector<std::string> hints;
};

using GameElementTest = RecordedScene;
}

TEST_F(GameElementTest, NewElementHasTheDocumentedDefaults)
{
    PlainElement element;
    EXPECT_EQ(element.GetStatusFlags(), 3);
    EXPECT_EQ(element.GetSerializedFlags(), 3);
    EXPECT_EQ(element.GetGroup(), 0);
    EXPECT_EQ(element.GetPriority(), GameElement::kPriorityHigh);
    // A distance of 0 is not "never shown" but stands for the global default.
    EXPECT_EQ(element.GetDisplayDistance(), 0);
    EXPECT_FALSE(element.IsParented());
    EXPECT_EQ(element.GetParentPosition(), Vector3());
    // Without a parent these getters give the origin and the identity rotation, which leave a
    // placement unchanged when combined with it.
    EXPECT_EQ(element.GetParentRotation(), Quaternion());
}

TEST_F(GameElementTest, ParametersRoundTripAndReadingEndsInReset)
{
    PlainElement source;
    // Leaves out kEnabled, so that the saved flags differ from the default of 3 and the copy can
    // show that it took them.
    source.SetSerializedFlags(GameElement::kVisible);
    source.SetGroup(7);
    source.SetDisplayDistance(45);
    source.SetParent(true, "lamp post");
    const std::string text = WriteSettings(source, "first");
    EXPECT_NE(text.find("\"Enabled\" 0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"parent name\" \"lamp post\""), std::string::npos) << text;

    PlainElement copy;
    ReadSettings(copy, "first", text);
    EXPECT_EQ(copy.GetSerializedFlags(), GameElement::kVisible);
    EXPECT_EQ(copy.GetStatusFlags(), GameElement::kVisible) << "Reset copies the saved flags";
    EXPECT_EQ(copy.GetGroup(), 7);
    EXPECT_EQ(copy.GetDisplayDistance(), 45);
    EXPECT_TRUE(copy.IsParented());
    EXPECT_EQ(copy.GetParentName(), "lamp post");
    EXPECT_EQ(WriteSettings(copy, "first"), text);
}

TEST_F(GameElementTest, NotParentedSkipsTheParentNameAndKeepsTheStoredOne)
{
    PlainElement source;
    const std::string text = WriteSettings(source, "e");
    EXPECT_EQ(text.find("parent name"), std::string::npos);
    PlainElement target;
    // The text has no parent name to read, so the name set here has to survive. Parenting can then
    // be switched on again without naming the parent anew.
    target.SetParent(true, "old");
    ReadSettings(target, "e", WithValue(text, "is parented", "0"));
    EXPECT_FALSE(target.IsParented());
    EXPECT_EQ(target.GetParentName(), "old");
}

TEST_F(GameElementTest, ChangedIsHintedOnlyWhenParentingChangedWhileReading)
{
    PlainElement element;
    std::vector<unsigned char> block(4096);
    MemFile file;
    // The file works on memory that the test owns, so the block has to outlive both the file and
    // the serializer.
    file.attach(block.data(), static_cast<int>(block.size()), false);
    {
        HintRecorder writer(&file, true);
        element.Serialize(writer, "e");
        EXPECT_EQ(std::count(writer.hints.begin(), writer.hints.end(), "changed"), 0);
    }
    // The position in the file is the length of the text. The rest of the block is unused and must
    // not go into the string.
    const std::string text(reinterpret_cast<char*>(block.data()), static_cast<size_t>(file.tell()));
    // The element is not parented so far, so reading a 1 is a real change and must give one hint.
    const std::string parented = WithValue(text, "is parented", "1");
    std::vector<unsigned char> readBlock(parented.begin(), parented.end());
    MemFile readFile;
    readFile.attach(readBlock.data(), static_cast<int>(readBlock.size()), false);
    // The second argument picks the direction: true writes and false reads.
    HintRecorder reader(&readFile, false);
    element.Serialize(reader, "e");
    EXPECT_EQ(std::count(reader.hints.begin(), reader.hints.end(), "changed"), 1);
}

TEST_F(GameElementTest, StateIsSavedApartFromTheParameters)
{
    PlainElement element;
    element.SetStatusFlags(GameElement::kEnabled);
    const std::string text = WriteSettings(element, "e");
    EXPECT_EQ(text.find("statusFlags"), std::string::npos) << "the parameters hold no run-time state";
    std::vector<unsigned char> block(1024);
    MemFile file;
    file.attach(block.data(), static_cast<int>(block.size()), false);
    {
        AsciiSerializer writer(&file, true);
        element.SerializeState(writer, "e");
    }
    const std::string state(reinterpret_cast<char*>(block.data()), static_cast<size_t>(file.tell()));
    // The exact text is compared, including the indent of four spaces and the blank line after the
    // block. Of the element, only the status flags are in it.
    EXPECT_EQ(state, "[GameElement] \"e\"\n{\n    \"statusFlags\" 1\n}\n\n");
}

TEST_F(GameElementTest, GroupMessageShowsOnlyItsGroup)
{
    struct Case
    {
        int messageId;
        const char* text;
        int group;
        bool shown;
    };
    // The group is the number at the start of the text, so "3 lamps" means 3 while "lamps 3" names
    // no group. Empty and null text must not pass for group 0, which is why those cases use an
    // element of group 0. The last case shows that the same text under another message shows
    // nothing.
    const Case cases[] = {
        {GameElement::kShowGroupMessage, "3", 3, true},
        {GameElement::kShowGroupMessage, "3 lamps", 3, true},
        {GameElement::kShowGroupMessage, "3", 4, false},
        {GameElement::kShowGroupMessage, "lamps 3", 3, false},
        {GameElement::kShowGroupMessage, "", 0, false},
        {GameElement::kShowGroupMessage, nullptr, 0, false},
        {GameElement::kResetMessage, "3", 3, false},
    };
    for (const Case& c : cases)
    {
        PlainElement element;
        element.SetGroup(c.group);
        // Starting from 0 makes a shown element stand out, as it then gets both flags, 3.
        element.SetStatusFlags(0);
        // The cast only fits the parameter's type. The text is a literal, so a handler must not
        // write to it.
        EXPECT_EQ(element.HandleMessage(c.messageId, const_cast<char*>(c.text)), nullptr);
        EXPECT_EQ(element.GetStatusFlags(), c.shown ? 3 : 0) << (c.text != nullptr ? c.text : "(null)");
    }
}

TEST_F(GameElementTest, DisplayDistanceIncludesItsLimitAndZeroMeansTheGlobalDefault)
{
    struct Case
    {
        int own;
        float distance;
        bool inside;
    };
    // The limit itself still counts as inside: 300 is, 300.5 is not. An element's own distance
    // replaces the default of 300 even when it is larger, so 400 lies inside 500.
    const Case cases[] = {
        {0, 300.0f, true}, {0, 300.5f, false}, {10, 10.0f, true}, {10, 10.5f, false}, {500, 400.0f, true},
    };
    for (const Case& c : cases)
    {
        PlainElement element;
        element.SetDisplayDistance(c.own);
        element.SetPosition(Vector3(0.0f, 0.0f, c.distance));
        EXPECT_EQ(element.IsInDisplayDistance(), c.inside) << c.own << " at " << c.distance;
    }
    PlainElement cached;
    cached.SetPosition(Vector3(0, 0, 1000));
    // The stored position at 1000 would be too far away, so a true result can only come from the
    // cached position at 5.
    cached.SetWorldTransform(Vector3(0, 0, 5), Quaternion());
    EXPECT_TRUE(cached.IsInDisplayDistance()) << "the cached world position is tested";
}

TEST_F(GameElementTest, DisplayDistanceDefaultComesFromTheLevelSettings)
{
    GameElementSettings::SetDisplayDistanceQuery([]() { return 50.0f; });
    PlainElement element;
    element.SetPosition(Vector3(0, 0, 60));
    EXPECT_FALSE(element.IsInDisplayDistance());
    // The query is shared by all elements and would outlast this test, so it has to be removed.
    // After that the default of 300 applies again and 60 lies inside.
    GameElementSettings::SetDisplayDistanceQuery(nullptr);
    EXPECT_TRUE(element.IsInDisplayDistance());
}

TEST_F(GameElementTest, ChildFollowsItsParentFoundByName)
{
    CurrentSceneLevel level;
    PlainElement parent;
    parent.SetName("boat");
    parent.SetPosition(Vector3(10, 0, 0));
    // A quarter turn about y carries the child's offset (0, 0, 2) to (2, 0, 0). Added to the
    // parent's (10, 0, 0) this gives 12 on x.
    parent.SetRotation(QuaternionFromAxisAngle(kHalfPi, Vector3(0, 1, 0)));
    SceneTestLevel::elements = {&parent};

    PlainElement child;
    child.SetParent(true, "boat");
    child.SetPosition(Vector3(0, 0, 2));
    Vector3 position;
    Quaternion rotation;
    child.Follow(&position, &rotation);
    EXPECT_NEAR(position.x, 12.0f, 1e-5f);
    EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(position.z, 0.0f, 1e-5f);
    // The parent's rotation is the left factor and the child's own the right one. The order
    // matters as soon as both are turned.
    EXPECT_EQ(rotation, QuaternionMultiply(*parent.GetRotation(), Quaternion()));
    EXPECT_EQ(child.GetCachedParent(), &parent);
}

TEST_F(GameElementTest, MissingParentIsLoggedOnEveryCallAndLeavesTheLocalPlacement)
{
    LogCapture log;
    CurrentSceneLevel level;
    PlainElement child;
    child.SetParent(true, "nobody");
    EXPECT_EQ(child.GetParentPosition(), Vector3());
    EXPECT_EQ(child.GetParentRotation(), Quaternion());
    // Each of the two getters does its own lookup and logs its own error, so a failed search is
    // not remembered.
    EXPECT_EQ(log.Errors(), 2);
    EXPECT_TRUE(log.Contains("Could not find parent object: nobody"));
}

TEST_F(GameElementTest, DestroyedParentIsForgottenByItsChildren)
{
    LogCapture log;
    CurrentSceneLevel level;
    auto parent = std::make_unique<PlainElement>();
    parent->SetName("crane");
    parent->SetPosition(Vector3(1, 2, 3));
    SceneTestLevel::elements = {parent.get()};
    PlainElement child;
    child.SetParent(true, "crane");
    EXPECT_EQ(child.GetParentPosition(), Vector3(1, 2, 3));
    ASSERT_EQ(child.GetCachedParent(), parent.get());

    // The level's list holds plain pointers, so it is emptied before the element is destroyed.
    SceneTestLevel::elements.clear();
    parent.reset();
    // Destroying the parent clears the pointer in the child, which would otherwise point to freed
    // memory.
    EXPECT_EQ(child.GetCachedParent(), nullptr);
    EXPECT_EQ(child.GetParentPosition(), Vector3()) << "looked up again, and not found";
    EXPECT_TRUE(log.Contains("Could not find parent object: crane"));
}

TEST_F(GameElementTest, ReadingParametersClearsTheCachedParent)
{
    CurrentSceneLevel level;
    PlainElement parent;
    parent.SetName("a");
    SceneTestLevel::elements = {&parent};
    PlainElement child;
    child.SetParent(true, "a");
    // Called only to fill the cache; the result is not needed.
    child.GetParentPosition();
    ASSERT_NE(child.GetCachedParent(), nullptr);
    // The cache is dropped even though the text names the same parent, and the next use looks the
    // parent up again.
    ReadSettings(child, "c", WriteSettings(child, "c"));
    EXPECT_EQ(child.GetCachedParent(), nullptr);
}
