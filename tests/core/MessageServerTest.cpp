/*
 * Checks how the message server names messages, registers listeners and delivers to them, above
 * all when a handler changes the listener list in the middle of a delivery. Recorders write what
 * they hear into one shared journal, so comparing that journal proves both who was reached and in
 * which order. Listener id 0 broadcasts to the whole list, and another id picks out a single
 * listener. The server is a process-wide singleton whose Create and Destroy bracket each fixture
 * test.
 */
#include "core/MessageListener.h"
#include "core/MessageServer.h"
#include "platform/os/MessageBox.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Records every message it hears into a shared journal and runs an optional
// action, so a test can register or unregister listeners mid-delivery.
class Recorder : public MessageListener
{
public:
    // The journal is borrowed and shared between recorders, so it has to outlive them.
    Recorder(std::string name, std::vector<std::string>* journal) : m_name(std::move(name)), m_journal(journal) {}

    void* HandleMessage(int messageId, void* parameter) override
    {
        // Written before the action runs, so an action can read the last entry to learn which
        // message it is handling, and nested deliveries appear in the order they begin.
        m_journal->push_back(m_name + ":" + std::to_string(messageId));
        lastParameter = parameter;
        if (action)
            action();
        return answer;
    }

    std::function<void()> action;
    // Handed back by HandleMessage; a direct send passes it on to the caller, while a broadcast
    // returns 0.
    void* answer = nullptr;
    void* lastParameter = nullptr;

private:
    std::string m_name;
    std::vector<std::string>* m_journal;
};

// Ids come from process-wide counters, so every test starts from a fresh
// server and compares ids relative to each other.
class MessageServerTest : public testing::Test
{
protected:
    // Create and Destroy reset the contents of the one instance. The journal belongs to the
    // fixture object, so each test starts with an empty one.
    void SetUp() override { server()->Create(); }
    void TearDown() override { server()->Destroy(); }
    static MessageServer* server() { return MessageServer::Instance(); }

    std::vector<std::string> journal;
};
}

TEST_F(MessageServerTest, NamesGetIncreasingIdsAndKeepThem)
{
    const int first = server()->GetMessageId("find game element");
    const int second = server()->GetMessageId("Find Game Element");
    EXPECT_GE(first, MessageServer::kFirstId);
    EXPECT_EQ(second, first + 1) << "names compare with letter case";
    EXPECT_EQ(server()->GetMessageId("find game element"), first);

    std::string name;
    EXPECT_TRUE(server()->GetMessageName(second, &name));
    EXPECT_EQ(name, "Find Game Element");
    // An unknown id returns false but still fills in the string, with a placeholder.
    EXPECT_FALSE(server()->GetMessageName(second + 1000, &name));
    EXPECT_EQ(name, "<unknown message>");

    // A new server forgets the names; the counter is never reset.
    server()->Destroy();
    server()->Create();
    EXPECT_FALSE(server()->GetMessageName(first, &name));
    // The same text gets a fresh id above the earlier ones, so an id kept from before Destroy
    // cannot match a name registered afterwards.
    EXPECT_GT(server()->GetMessageId("find game element"), second);
}

TEST_F(MessageServerTest, ListenerIdsComeFromTheirOwnCounter)
{
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    a.Register();
    // Uses up a message id between the two registrations. If both kinds shared a counter, b would
    // come out two above a.
    server()->GetMessageId("unrelated");
    b.Register();
    EXPECT_GE(a.GetListenerId(), MessageServer::kFirstId);
    EXPECT_EQ(b.GetListenerId(), a.GetListenerId() + 1) << "message ids do not use up listener ids";
}

TEST_F(MessageServerTest, BroadcastReachesEveryRegistrationInOrderAndTargetedOnlyOne)
{
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    Recorder c("c", &journal);
    a.Register();
    b.Register();
    c.Register();
    const int message = server()->GetMessageId("ping");
    int payload = 5;

    // Target 0 is the broadcast. The journal shows registration order, and the parameter pointer
    // arrives unchanged.
    EXPECT_EQ(server()->SendMessage(0, message, &payload), 0);
    const std::string m = std::to_string(message);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:" + m, "b:" + m, "c:" + m}));
    EXPECT_EQ(b.lastParameter, &payload);

    journal.clear();
    server()->SendMessage(b.GetListenerId(), message, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:" + m}));

    journal.clear();
    // An id that no listener holds: nothing is delivered and nothing falls back to a broadcast.
    server()->SendMessage(12345678, message, nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST_F(MessageServerTest, DirectCallReturnsTheAnswerEvenUnregistered)
{
    Recorder finder("finder", &journal);
    int element = 0;
    finder.answer = &element;
    const int message = server()->GetMessageId("find game element");
    // The direct call takes a listener pointer instead of an id, so it needs no registration. A
    // null listener gives a null answer.
    EXPECT_EQ(server()->SendMessageTo(&finder, message, nullptr), &element);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(server()->SendMessageTo(nullptr, message, nullptr), nullptr);
}

TEST_F(MessageServerTest, ListenerRegisteredTwiceHearsBroadcastTwice)
{
    Recorder a("a", &journal);
    a.Register();
    a.Register();
    // The list holds one entry per Register call, so a is reached twice. Message 1 was never
    // named, and delivery does not need it to be. Unregister then takes away one entry, not both.
    server()->SendMessage(0, 1, nullptr);
    EXPECT_EQ(journal.size(), 2u);
    a.Unregister();
    EXPECT_EQ(server()->GetListenerCount(), 1);
}

TEST_F(MessageServerTest, ListenerThatUnregistersItselfDuringDeliveryDoesNotHideTheNext)
{
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    Recorder c("c", &journal);
    a.Register();
    b.Register();
    c.Register();
    // Removing b moves c into its place in the list. A walk that simply stepped on from there
    // would pass over c, so the journal must still show c:7.
    b.action = [&] { b.Unregister(); };

    server()->SendMessage(0, 7, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7", "b:7", "c:7"}));
    EXPECT_EQ(server()->GetListenerCount(), 2);

    journal.clear();
    server()->SendMessage(0, 8, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:8", "c:8"}));
}

TEST_F(MessageServerTest, ChangesDuringDeliveryFollowTheList)
{
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    Recorder c("c", &journal);
    Recorder late("late", &journal);
    a.Register();
    b.Register();
    c.Register();
    // a removes c before c is reached, and adds a listener that is reached
    // in the same walk; only on the first delivery.
    bool first = true;
    a.action = [&] {
        if (!first)
            return;
        first = false;
        c.Unregister();
        late.Register();
    };
    // The walk follows the list as it stands: c is gone before its turn, and late, added at the
    // end, is reached in the same delivery.
    server()->SendMessage(0, 9, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:9", "b:9", "late:9"}));
}

TEST_F(MessageServerTest, RemovingTheNextListenerDuringDeliverySkipsOnlyIt)
{
    LogCapture log;
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    Recorder c("c", &journal);
    a.Register();
    b.Register();
    c.Register();
    bool removed = false;
    // This time the removed entry is the very next one. The walk must go on to c and not deliver
    // to the removed b.
    a.action = [&] {
        if (!removed)
            b.Unregister();
        removed = true;
    };
    server()->SendMessage(0, 5, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:5", "c:5"}));
    EXPECT_EQ(server()->GetListenerCount(), 2);
    // Removing a registered listener is no error.
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST_F(MessageServerTest, NestedDeliveryWithRemovalKeepsBothWalksWhole)
{
    Recorder a("a", &journal);
    Recorder b("b", &journal);
    Recorder c("c", &journal);
    a.Register();
    b.Register();
    c.Register();
    // b answers message 1 by broadcasting message 2, during which a leaves.
    b.action = [&] {
        if (journal.back() == "b:1")
            server()->SendMessage(0, 2, nullptr);
        else if (journal.back() == "b:2")
            a.Unregister();
    };
    // Removing a shifts b and c down by one while both walks stand at b. Each walk has to follow
    // that shift, or c would be missed. The inner one ends with c:2, and the outer one then
    // finishes with c:1.
    server()->SendMessage(0, 1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "c:2", "c:1"}));
}

TEST_F(MessageServerTest, UnregisteringAStrangerChangesNothing)
{
    LogCapture log;
    Recorder a("a", &journal);
    Recorder stranger("stranger", &journal);
    a.Register();
    // Returns true even though nothing matched; the failure shows only in the two log lines, and
    // the registered listener keeps its place.
    EXPECT_TRUE(server()->UnregisterListener(&stranger));
    EXPECT_EQ(log.Text(), "***ERROR: MessageServer::UnregisterListener - listener not found\n"
                          "***ERROR: MessageServer::UnregisterListener - listener id not found\n");
    EXPECT_EQ(server()->GetListenerCount(), 1);
    server()->SendMessage(0, 3, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:3"}));
}

TEST(MessageServerLifetimeTest, CallsOutsideCreateAndDestroyAreHarmless)
{
    MessageServer* server = MessageServer::Instance();
    // This test has no fixture, so it puts the server into the destroyed state itself, whatever
    // ran before.
    server->Destroy();
    std::vector<std::string> journal;
    Recorder a("a", &journal);
    // Without a created server, ids come back as 0, registering leaves the listener at id 0 and a
    // broadcast reaches no one.
    EXPECT_EQ(server->GetMessageId("x"), 0);
    a.Register();
    EXPECT_EQ(a.GetListenerId(), 0);
    EXPECT_EQ(server->SendMessage(0, 1, nullptr), 0);
    EXPECT_TRUE(journal.empty());
    // Recorded boxes pile up across tests, so the list is emptied to make the count of one below
    // meaningful.
    platform::ClearRecordedMessageBoxes();
    EXPECT_EQ(server->PostMessage(0, 1, nullptr), 0);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "MessageServer::PostMessage: NOT IMPLEMENTED!");
}
