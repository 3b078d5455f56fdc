/*
 * Tests how a billboard element creates, keeps, attaches, updates and saves its list of actions.
 * Two registered action types serve as probes: one accepts billboards and records what it
 * receives, the other refuses every target. The tests mostly work through settings text: they
 * write the element's settings, change one value, read the text back and then inspect the element
 * or the log.
 */
#include "SceneText.h"

#include "scene/BillboardElement.h"
#include "scene/ElementAction.h"
#include "tests/core/LogCapture.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An action that applies to billboards only and counts what it is given.
class CountingAction : public ElementAction
{
public:
    const char* GetClassName() const override { return "CountingAction"; }
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("CountingAction", section);
        serializer.Int("step", &step);
        serializer.EndSection();
    }
    // A null target is refused too, since dynamic_cast of a null pointer yields null.
    bool IsApplicable(RenderObject* target, int /*mode*/) override { return dynamic_cast<Billboard*>(target) != nullptr; }
    void Attach(RenderObject* target, int /*mode*/) override { attachedTo = target; }
    // Each call's seconds are kept in order, so a test can see skipped, repeated or altered steps.
    void Update(int /*mode*/, float* seconds) override { updates.push_back(*seconds); }

    int step = 0;
    RenderObject* attachedTo = nullptr;
    std::vector<float> updates;
};

// An action that applies to nothing.
class NeverAction : public CountingAction
{
public:
    const char* GetClassName() const override { return "NeverAction"; }
    // Everything else is inherited, so applicability is what sets this type apart from its base in
    // the offered list.
    bool IsApplicable(RenderObject* /*target*/, int /*mode*/) override { return false; }
};
}

// Both types are registered, so the list has one to offer and one to leave out.
PW_REGISTER_CLASS(ActionRegistry, ElementAction, CountingAction)
PW_REGISTER_CLASS(ActionRegistry, ElementAction, NeverAction)

namespace
{
using ActionListTest = RecordedScene;
}

TEST_F(ActionListTest, OnlyApplicableTypesAreOfferedInNameOrder)
{
    Billboard billboard;
    EXPECT_EQ(ActionList::ListApplicableTypes(&billboard), (std::vector<std::string>{"CountingAction"}));
    EXPECT_TRUE(ActionList::ListApplicableTypes(nullptr).empty());
}

TEST_F(ActionListTest, ElementCreatesAttachesAndRunsItsActionsOnAFixedClock)
{
    BillboardElement element;
    const std::string text = WriteSettings(element, "b");
    EXPECT_NE(text.find("\"Actions Count\" 0"), std::string::npos);
    // Reading the text back with "Create" set to 1 is what adds the action; the element started
    // with a count of 0.
    ReadSettings(element, "b", WithValue(text, "Create", "1"));
    ASSERT_EQ(element.GetActions().GetCount(), 1);
    auto* action = dynamic_cast<CountingAction*>(element.GetActions().Get(0));
    ASSERT_NE(action, nullptr);

    const std::string withAction = WriteSettings(element, "b");
    // The cast above would also accept a NeverAction, which derives from CountingAction, so the
    // written type name settles which one was created.
    EXPECT_NE(withAction.find("\"Action Type\" \"CountingAction\""), std::string::npos) << withAction;
    EXPECT_NE(withAction.find("[CountingAction] \"action 1\""), std::string::npos) << withAction;
    ReadSettings(element, "b", WithValue(withAction, "step", "5"));
    // Comparing pointers shows that the second read changed the parameters of the existing object
    // instead of replacing it.
    ASSERT_EQ(element.GetActions().Get(0), action) << "an action of the same type is kept";
    EXPECT_EQ(action->step, 5);
    EXPECT_EQ(action->attachedTo, element.GetBillboard());

    // These steps are exact binary fractions, and the recorded values are compared for exact
    // equality.
    for (float step : {0.25f, 0.5f, 0.125f})
        element.Update(step);
    EXPECT_EQ(action->updates, (std::vector<float>{0.25f, 0.5f, 0.125f}));
}

TEST_F(ActionListTest, TypesWithoutACreatorLeaveEmptyEntriesWithAnAlertEach)
{
    LogCapture log;
    BillboardElement element;
    const std::string text = WriteSettings(element, "b");
    // Only the count is raised, with no creatable type behind either entry. The list still takes
    // the length 2 and holds null in both places.
    ReadSettings(element, "b", WithValue(text, "Actions Count", "2"));
    EXPECT_EQ(element.GetActions().GetCount(), 2);
    EXPECT_EQ(element.GetActions().Get(0), nullptr);
    EXPECT_EQ(element.GetActions().Get(1), nullptr);
    const std::string logged = log.Text();
    size_t alerts = 0;
    // The search resumes one character past each match, so both alerts are counted and not just
    // the first.
    for (size_t at = logged.find("Factory: could not create"); at != std::string::npos;
         at = logged.find("Factory: could not create", at + 1))
        ++alerts;
    EXPECT_EQ(alerts, 2u);
    // Updating and writing must both cope with the null entries.
    element.Update(0.1f);
    const std::string written = WriteSettings(element, "b");
    EXPECT_EQ(written.find("action 1"), std::string::npos) << "empty entries carry no parameters";
}

TEST_F(ActionListTest, AHugeCountFromAFileIsBounded)
{
    LogCapture log;
    BillboardElement element;
    // The number fits a 32-bit int, so it is the range check that cuts it down to kMaxActions, and
    // the log names the refused value.
    ReadSettings(element, "b", WithValue(WriteSettings(element, "b"), "Actions Count", "1000000000"));
    EXPECT_EQ(element.GetActions().GetCount(), ActionList::kMaxActions);
    EXPECT_TRUE(log.Contains("\"Actions Count\" 1000000000 is outside 0..256"));
}
