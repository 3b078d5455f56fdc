/*
 * Runs the progress dialog's message pump against scripted events in place of the platform's
 * queue. The fixture gives the dialog an event port whose callbacks pop from a deque and record
 * each dispatch, quit code, close and present. A test fills the deque, pumps, then checks what was
 * taken, what was passed on and what still waits, along with the dialog's own state.
 */
#include "devtools/ProgressDialog.h"

#include "platform/os/EventPump.h"
#include "platform/os/VirtualKeys.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{
platform::Event Key(int virtualKey)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.virtualKey = virtualKey;
    return event;
}

platform::Event OfType(platform::EventType type, int exitCode = 0)
{
    platform::Event event;
    event.type = type;
    event.exitCode = exitCode;
    return event;
}

// Events the pump takes from a queue of the test's, with a record of what
// it did with them.
class ProgressDialogTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        dialog = std::make_unique<CProgressDialog>();
        CProgressDialog::EventPort port;
        // Returning false on an empty queue reports that nothing is waiting, and it also keeps
        // front() from being called on an empty deque, which is undefined.
        port.next = [this](platform::Event& event) {
            if (queue.empty())
                return false;
            event = queue.front();
            queue.pop_front();
            return true;
        };
        port.dispatch = [this](const platform::Event& event) { dispatched.push_back(event.type); };
        port.postQuit = [this](int code) { quitCodes.push_back(code); };
        port.postClose = [this] { ++closes; };
        port.present = [this] { ++presents; };
        dialog->SetEventPort(port);
        dialog->Show(true);
        Frames();
    }
    void TearDown() override
    {
        // The port's callbacks capture the fixture, and members are destroyed in reverse order, so
        // the records would go before the dialog that can write to them. Resetting here ends the
        // dialog first, while the base fixture is still set up.
        dialog.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<CProgressDialog> dialog;
    std::deque<platform::Event> queue;
    std::vector<platform::EventType> dispatched;
    std::vector<int> quitCodes;
    int closes = 0;
    int presents = 0;
};

TEST_F(ProgressDialogTest, PumpDispatchesEverythingWaitingAndShowsTheDialog)
{
    EXPECT_EQ(dialog->GetText(), "Working...");
    queue = {OfType(platform::EventType::MouseMove), Key('A'), OfType(platform::EventType::Exposed)};
    dialog->SetPos(40);
    dialog->PumpMessages();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(dispatched.size(), 3u);
    // One present for the whole call, not one for each of the three events.
    EXPECT_EQ(presents, 1);
    EXPECT_FALSE(dialog->IsCancelled());
    EXPECT_EQ(dialog->GetPos(), 40);
}

// The bar runs from 0 to 100 until the operation sets its own range; the
// position stays inside the range.
TEST_F(ProgressDialogTest, BarFillsByItsRange)
{
    const platform::gui::ProgressBar& bar = *dialog->Find<platform::gui::ProgressBar>(CProgressDialog::kProgressBar);
    struct Case
    {
        int set;
        int pos;
        float fraction;
    };
    const Case percent[] = {{50, 50, 0.5f}, {-5, 0, 0.0f}, {100, 100, 1.0f}, {150, 100, 1.0f}};
    for (const Case& entry : percent)
    {
        SCOPED_TRACE(entry.set);
        dialog->SetPos(entry.set);
        EXPECT_EQ(dialog->GetPos(), entry.pos);
        EXPECT_FLOAT_EQ(bar.Fraction(), entry.fraction);
    }

    // The fraction is now measured from the lower bound: 15 gives (15 - 10) / (20 - 10) = 0.5,
    // while 5 is raised to 10 and gives 0.
    dialog->SetRange(10, 20);
    const Case ranged[] = {{15, 15, 0.5f}, {5, 10, 0.0f}, {25, 20, 1.0f}};
    for (const Case& entry : ranged)
    {
        SCOPED_TRACE(entry.set);
        dialog->SetPos(entry.set);
        EXPECT_EQ(dialog->GetPos(), entry.pos);
        EXPECT_FLOAT_EQ(bar.Fraction(), entry.fraction);
    }
}

TEST_F(ProgressDialogTest, EscapeCancelsAndThePumpThenHandlesNothing)
{
    queue = {Key('A'), Key(platform::vk::kEscape), Key('B')};
    dialog->PumpMessages();
    EXPECT_TRUE(dialog->IsCancelled());
    EXPECT_EQ(dialog->GetText(), "Cancelling...");
    EXPECT_FALSE(dialog->FindControl(CProgressDialog::kCancelButton)->IsEnabled());
    // The Escape itself is still dispatched; what follows waits.
    EXPECT_EQ(dispatched.size(), 2u);
    ASSERT_EQ(queue.size(), 1u);

    // Cancelling outlasts the call that saw it: a second pump takes nothing, so 'B' is still
    // waiting.
    dialog->PumpMessages();
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(dispatched.size(), 2u);
}

// The click reaches the button through the GUI with no event queued and no pump call, and must
// leave the same state as Escape.
TEST_F(ProgressDialogTest, CancelButtonCancels)
{
    ClickControl(*dialog->FindControl(CProgressDialog::kCancelButton));
    EXPECT_TRUE(dialog->IsCancelled());
    EXPECT_EQ(dialog->GetText(), "Cancelling...");
}

TEST_F(ProgressDialogTest, QuitEndsThePumpAndStaysQueued)
{
    queue = {Key('A'), OfType(platform::EventType::Quit, 123), Key('B')};
    dialog->PumpMessages();
    EXPECT_TRUE(dialog->IsQuitting());
    // The Quit is taken from the queue but not dispatched; its code is handed to postQuit instead.
    // The test's postQuit only records the code, so the one event left is 'B'.
    EXPECT_EQ(quitCodes, std::vector<int>{123});
    EXPECT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(presents, 0);

    dialog->PumpMessages();
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(ProgressDialogTest, CloseRequestStopsTheOperationAndWaitsForTheLoop)
{
    queue = {OfType(platform::EventType::Close), Key('B')};
    dialog->PumpMessages();
    EXPECT_TRUE(dialog->IsCancelled());
    EXPECT_EQ(closes, 1);
    // Close is consumed and passed on through postClose, so even the dispatch record stays empty.
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(queue.size(), 1u);
}
}
