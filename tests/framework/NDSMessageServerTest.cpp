#include "core/Debug.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records every message it hears into a shared journal and answers with a
// fixed result, or runs an action first.
class RecordingListener : public NDSMessageListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>* journal, bool handles = false)
        : m_name(std::move(name))
        , m_journal(journal)
        , m_handles(handles)
    {
    }

    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override
    {
        m_journal->push_back(m_name + ":" + sender->GetMessageName(messageId) + ":" + std::to_string(param));
        if (action)
            action(sender);
        return m_handles;
    }

    std::function<void(NDSMessageServer*)> action;

private:
    std::string m_name;
    std::vector<std::string>* m_journal;
    bool m_handles;
};

// A composite element in the way message boxes are built: listens to its own
// OK button and re-sends its "Clicked" as "OkClicked" to its own listeners,
// letting the button's other listeners still hear the click.
class Box : public NDSMessageServer, public NDSMessageListener
{
public:
    Box() { ok.RegisterListener(this); }
    ~Box() override { ok.UnregisterListener(this); }

    bool OnMessage(NDSMessageServer* sender, int messageId, int) override
    {
        if (sender == &ok && messageId == sender->GetMessageId("Clicked"))
            Send("OkClicked");
        return false;
    }

    NDSMessageServer ok;
};

// Keeps the log in a temporary file for the test.
class NDSMessageServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Debug::DestroyInstance();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));
    }
    void TearDown() override { Debug::DestroyInstance(); }

    std::string Log() const { return m_folder.Read("log.txt"); }

    TempFolder m_folder;
    std::vector<std::string> journal;
};
}

// The counter's first value is only visible in a fresh process, so the check
// runs in one of its own.
TEST(NDSMessageServerDeathTest, FirstIdsOfTheProcessStartAt4096)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NDSMessageServer first;
            NDSMessageServer second;
            const bool ok = first.GetMessageId("Pressed") == 4096 && second.GetMessageId("Clicked") == 4097 &&
                            first.GetMessageId("Pressed") == 4096 && second.GetMessageId("Pressed") == 4098;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(NDSMessageServerTest, SameNameHasOneIdPerServerFromOneCounter)
{
    NDSMessageServer a;
    NDSMessageServer b;
    const int aClicked = a.GetMessageId("Clicked");
    const int bClicked = b.GetMessageId("Clicked");
    EXPECT_GE(aClicked, NDSMessageServer::kFirstId);
    EXPECT_EQ(bClicked, aClicked + 1);
    EXPECT_EQ(a.GetMessageId("Clicked"), aClicked);
    EXPECT_EQ(b.GetMessageId("Clicked"), bClicked);
    // Asking again does not move the counter; names compare exactly.
    EXPECT_EQ(a.GetMessageId("clicked"), bClicked + 1);

    EXPECT_EQ(a.GetMessageName(aClicked), "Clicked");
    EXPECT_EQ(a.GetMessageName(bClicked), "");
    EXPECT_EQ(b.GetMessageName(aClicked), "");
    EXPECT_EQ(a.GetMessageName(42), "");
}

TEST_F(NDSMessageServerTest, DeliveryStopsAtTheFirstListenerThatHandles)
{
    NDSMessageServer server;
    server.Send("Pressed");  // no listeners: nothing happens
    RecordingListener first("first", &journal);
    RecordingListener handler("handler", &journal, true);
    RecordingListener last("last", &journal);
    server.RegisterListener(&first);
    server.RegisterListener(&handler);
    server.RegisterListener(&last);

    server.Send("Selected", 3);
    server.Send("Changed", 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:Selected:3", "handler:Selected:3", "first:Changed:1",
                                                 "handler:Changed:1"}));
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);
}

TEST_F(NDSMessageServerTest, DuplicateRegistrationsAndUnregistering)
{
    NDSMessageServer server;
    RecordingListener a("a", &journal);
    RecordingListener b("b", &journal);
    server.RegisterListener(&a);
    server.RegisterListener(&b);
    server.RegisterListener(&a);
    server.Send("Clicked");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Clicked:0", "b:Clicked:0", "a:Clicked:0"}));

    journal.clear();
    server.UnregisterListener(&a);
    server.Send("Clicked");
    EXPECT_EQ(journal, (std::vector<std::string>{"b:Clicked:0", "a:Clicked:0"}));

    RecordingListener stranger("stranger", &journal);
    server.UnregisterListener(&stranger);
    EXPECT_EQ(server.GetListenerCount(), 2);
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_NE(Log().find("***ERROR: MessageServer::UnregisterListener - listener not found\n"), std::string::npos);
}

TEST_F(NDSMessageServerTest, ListenersChangedDuringADelivery)
{
    NDSMessageServer server;
    RecordingListener late("late", &journal);
    RecordingListener adder("adder", &journal);
    RecordingListener leaver("leaver", &journal);
    leaver.action = [&](NDSMessageServer* sender) { sender->UnregisterListener(&leaver); };
    RecordingListener after("after", &journal);
    server.RegisterListener(&adder);
    server.RegisterListener(&leaver);
    server.RegisterListener(&after);

    // adder runs while there are 3; the one removing itself must not make
    // "after" miss the message, and one added mid-way hears it too.
    adder.action = [&](NDSMessageServer* sender) {
        if (sender->GetListenerCount() == 3)
            sender->RegisterListener(&late);
    };
    server.Send("Clicked");
    EXPECT_EQ(journal, (std::vector<std::string>{"adder:Clicked:0", "leaver:Clicked:0", "after:Clicked:0",
                                                 "late:Clicked:0"}));
    EXPECT_EQ(server.GetListenerCount(), 3);
}

TEST_F(NDSMessageServerTest, CompositeResendsBeforeTheButtonsOtherListeners)
{
    Box box;
    RecordingListener state("state", &journal);
    RecordingListener other("other", &journal);
    box.RegisterListener(&state);
    box.ok.RegisterListener(&other);

    box.ok.Send("Clicked");
    EXPECT_EQ(journal, (std::vector<std::string>{"state:OkClicked:0", "other:Clicked:0"}));

    // Another name from the button is not turned into "OkClicked".
    journal.clear();
    box.ok.Send("Pressed");
    EXPECT_EQ(journal, (std::vector<std::string>{"other:Pressed:0"}));
}

TEST_F(NDSMessageServerTest, ServerDeletedByItsListenerEndsTheDelivery)
{
    auto box = std::make_unique<Box>();
    RecordingListener closer("closer", &journal, false);
    RecordingListener never("never", &journal);
    // The state closes the box when it is confirmed: the box and its button
    // go away while the button is still delivering "Clicked".
    closer.action = [&](NDSMessageServer*) { box.reset(); };
    box->RegisterListener(&closer);
    box->ok.RegisterListener(&never);

    box->ok.Send("Clicked");
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"closer:OkClicked:0"}));
}
