/*
 * Checks how the input controller shares work among the mappers and listeners registered with it.
 * Values come from the first registered mapper that serves the action, typed characters from the
 * last registered one that has any, and a mapping needs one mapper that knows its name. Listeners
 * form a list that Frame runs from the end to the front until one of them returns false. Stub
 * mappers count the calls they get, and stub listeners write their names to one list per test,
 * which shows the order of the chain.
 */
#include "InputTestSupport.h"

#include "app/input/InputListener.h"
#include "app/input/InputMapper.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Gives the same answer whatever the action or player. With kActionNotServed as its value it plays
// a mapper that serves nothing, and without a mapping name it refuses every mapping.
class FixedMapper : public InputMapper
{
public:
    explicit FixedMapper(float value, char typed = 0, const char* mapping = nullptr)
        : m_value(value), m_typed(typed), m_mapping(mapping)
    {
    }

    // The null test must come first, since a std::string can't be built from a null pointer.
    bool StartMapping(const char* name) override { return m_mapping != nullptr && name == std::string(m_mapping); }
    bool StopMapping(const char* name) override { return StartMapping(name); }
    float GetValue(int, int) override
    {
        ++m_asked;
        return m_value;
    }
    void Update(float) override { ++m_updates; }
    // kActionNotServed isn't zero input but the lack of an answer, so it must not count as
    // activity.
    bool AnyActive() override { return m_value != 0.0f && m_value != kActionNotServed; }
    char GetTypedChar() override { return m_typed; }

    float m_value;
    char m_typed;
    const char* m_mapping;
    // Tells a mapper that was never asked from one whose answer was passed over.
    int m_asked = 0;
    int m_updates = 0;
};

// Adds its name to the shared list on each call. goOn becomes the return value: true lets the
// chain continue, false ends it here.
class RecordingListener : public InputListener
{
public:
    RecordingListener(std::vector<std::string>& calls, std::string name, bool goOn)
        : m_calls(calls), m_name(std::move(name)), m_goOn(goOn)
    {
    }
    bool OnInput(float) override
    {
        m_calls.push_back(m_name);
        return m_goOn;
    }

private:
    // Held by reference, so the vector must outlive the listener; the tests declare it first.
    std::vector<std::string>& m_calls;
    std::string m_name;
    bool m_goOn;
};

// Records its call, then runs an action.
class CallbackListener : public InputListener
{
public:
    CallbackListener(std::vector<std::string>& calls, std::string name, std::function<void()> action)
        : m_calls(calls), m_name(std::move(name)), m_action(std::move(action))
    {
    }
    bool OnInput(float) override
    {
        // Recorded before the action runs, because the action may take this very listener out of
        // the chain.
        m_calls.push_back(m_name);
        m_action();
        return true;
    }

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
    std::function<void()> m_action;
};

using InputControllerTest = InputTest;

TEST_F(InputControllerTest, EarliestRegisteredMapperThatServesAnswers)
{
    struct Case
    {
        float first;
        float second;
        float expected;
    };
    // Zero is an answer and kActionNotServed isn't: 0 and 5 give 0, while not served and 5 give 5.
    // If no mapper serves the action, the caller gets 0 and never sees the marker.
    const Case cases[] = {
        {3.0f, 5.0f, 3.0f},
        {kActionNotServed, 5.0f, 5.0f},
        {3.0f, kActionNotServed, 3.0f},
        {kActionNotServed, kActionNotServed, 0.0f},
        {0.0f, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        FixedMapper first(c.first);
        FixedMapper second(c.second);
        Controller()->RegisterInputMapper(&first);
        Controller()->RegisterInputMapper(&second);
        EXPECT_EQ(Controller()->GetValue(7, 0), c.expected) << c.first << " " << c.second;
        // Every mapper hears every query.
        EXPECT_EQ(first.m_asked, 1);
        EXPECT_EQ(second.m_asked, 1);
        // The stubs live for one case, so they have to leave the controller before they go out of
        // scope and before the next pair is added.
        Controller()->UnregisterInputMapper(&first);
        Controller()->UnregisterInputMapper(&second);
    }
    EXPECT_EQ(Controller()->GetValue(7, 0), 0.0f);
}

TEST_F(InputControllerTest, UpdateRunsEveryMapper)
{
    FixedMapper first(1.0f);
    FixedMapper second(2.0f);
    Controller()->RegisterInputMapper(&first);
    Controller()->RegisterInputMapper(&second);
    Frame();
    Frame();
    EXPECT_EQ(first.m_updates, 2);
    EXPECT_EQ(second.m_updates, 2);
}

TEST_F(InputControllerTest, ListenerChainRunsFromTheEndAndStops)
{
    std::vector<std::string> calls;
    RecordingListener p(calls, "P", true);
    RecordingListener q(calls, "Q", false);
    Controller()->PushInputListener(&p);
    Controller()->PushInputListener(&q);
    Frame();
    // Q was pushed last and so runs first; its false keeps P from being called.
    EXPECT_EQ(calls, (std::vector<std::string>{"Q"}));

    // A listener registered at the front after one pushed at the end is
    // still called after it.
    calls.clear();
    Controller()->UnregisterInputListener(&q);
    RecordingListener front(calls, "front", true);
    Controller()->RegisterInputListener(&front);
    RecordingListener pushed(calls, "pushed", true);
    // The list is now front, P, pushed, and it runs from right to left.
    Controller()->PushInputListener(&pushed);
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"pushed", "P", "front"}));
}

// A listener that changes the list while the chain runs (a screen closing
// its overlay, a control handing over to another): each listener still
// present is called once, in order, and none is skipped.
TEST_F(InputControllerTest, ListenersChangedWhileTheChainRunsAreEachCalledOnce)
{
    struct Case
    {
        const char* what;
        // The change that C makes from inside its own OnInput. The listeners are passed in because
        // each case creates new ones.
        std::function<void(RecordingListener& a, RecordingListener& b, RecordingListener& n)> inC;
        std::vector<std::string> calls;
    };
    // The list starts as A, B, C, and C runs first. N at the front still lies ahead of the run and
    // is called after A in the same frame. N at the end lies behind the run, so it isn't called in
    // this frame.
    const Case cases[] = {
        {"C removes B", [](auto&, auto& b, auto&) { Controller()->UnregisterInputListener(&b); }, {"C", "A"}},
        {"C removes A", [](auto& a, auto&, auto&) { Controller()->UnregisterInputListener(&a); }, {"C", "B"}},
        {"C registers N at the front", [](auto&, auto&, auto& n) { Controller()->RegisterInputListener(&n); },
         {"C", "B", "A", "N"}},
        {"C pushes N at the end", [](auto&, auto&, auto& n) { Controller()->PushInputListener(&n); }, {"C", "B", "A"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> calls;
        RecordingListener a(calls, "A", true);
        RecordingListener b(calls, "B", true);
        RecordingListener n(calls, "N", true);
        CallbackListener cl(calls, "C", [&] { c.inC(a, b, n); });
        Controller()->PushInputListener(&a);
        Controller()->PushInputListener(&b);
        Controller()->PushInputListener(&cl);
        Frame();
        EXPECT_EQ(calls, c.calls) << c.what;
        // Removes all four whatever the case did; one that isn't in the list only raises a
        // warning, which this test doesn't count. The element type is spelled out because the
        // listeners belong to two classes.
        for (InputListener* listener : std::initializer_list<InputListener*>{&a, &b, &cl, &n})
            Controller()->UnregisterInputListener(listener);
    }

    // A listener that removes itself: the one below it is next.
    std::vector<std::string> calls;
    RecordingListener a(calls, "A", true);
    // The lambda is created before b is complete, so it reaches b through this pointer. It
    // captures the pointer by reference, so setting it before the first Frame is enough.
    CallbackListener* self = nullptr;
    CallbackListener b(calls, "B", [&] { Controller()->UnregisterInputListener(self); });
    self = &b;
    RecordingListener c(calls, "C", true);
    Controller()->PushInputListener(&a);
    Controller()->PushInputListener(&b);
    Controller()->PushInputListener(&c);
    Frame();
    Frame();
    // The first frame gives C, B, A: B's removal takes effect without costing A its turn. The
    // second gives C, A.
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A", "C", "A"}));
    Controller()->UnregisterInputListener(&a);
    Controller()->UnregisterInputListener(&c);
}

TEST_F(InputControllerTest, RemovingWhatIsNotRegisteredWarnsOnce)
{
    FixedMapper mapper(1.0f);
    Controller()->RegisterInputMapper(&mapper);
    // Warnings are compared with this count, so earlier ones don't matter.
    const int before = Warnings();
    Controller()->UnregisterInputMapper(&mapper);
    EXPECT_EQ(Warnings(), before);
    Controller()->UnregisterInputMapper(&mapper);
    EXPECT_EQ(Warnings(), before + 1);

    std::vector<std::string> calls;
    RecordingListener listener(calls, "L", true);
    Controller()->UnregisterInputListener(&listener);
    EXPECT_EQ(Warnings(), before + 2);
}

TEST_F(InputControllerTest, MappingsGoToTheMapperThatKnowsThem)
{
    FixedMapper mouse(0.0f, 0, "mouse");
    FixedMapper other(0.0f);
    Controller()->RegisterInputMapper(&mouse);
    Controller()->RegisterInputMapper(&other);
    const int before = Warnings();
    // One mapper that accepts the name is enough for true and no warning, although the other
    // refuses it.
    EXPECT_TRUE(Controller()->StartMapping("mouse"));
    EXPECT_TRUE(Controller()->StopMapping("mouse"));
    EXPECT_EQ(Warnings(), before);
    EXPECT_FALSE(Controller()->StartMapping("bike controls"));
    EXPECT_FALSE(Controller()->StopMapping("bike controls"));
    // Start and stop each warn once when no mapper knows the name.
    EXPECT_EQ(Warnings(), before + 2);
}

TEST_F(InputControllerTest, TypedCharAndActivityComeFromTheLastMapperFirst)
{
    FixedMapper none(0.0f, 0);
    FixedMapper letter(0.0f, 'A');
    Controller()->RegisterInputMapper(&none);
    Controller()->RegisterInputMapper(&letter);
    EXPECT_EQ(Controller()->GetTypedChar(), 'A');
    // A typed character alone doesn't make a mapper active; both stubs have the value 0.
    EXPECT_FALSE(Controller()->AnyMapperActive());

    FixedMapper umlaut(1.0f, static_cast<char>(0xC4));
    Controller()->RegisterInputMapper(&umlaut);
    // Where char is signed, 0xC4 is -60 and wouldn't equal 196, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(Controller()->GetTypedChar()), 0xC4);
    EXPECT_TRUE(Controller()->AnyMapperActive());
}
}
