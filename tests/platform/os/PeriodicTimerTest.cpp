/*
 * Checks timers that call a function from another thread at a fixed interval in milliseconds.
 * StartPeriodicTimer returns an id, with 0 for refusal, and KillPeriodicTimer takes that id and
 * tells whether it ended a timer. Callbacks share atomics with the test, which waits for them by
 * polling with a time limit.
 */
#include "platform/os/PeriodicTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Waits up to two seconds for a condition that a timer thread makes true.
template <typename Condition>
bool WaitFor(Condition condition)
{
    // The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}
}

TEST(PeriodicTimerTest, CallsRepeatedlyUntilKilled)
{
    std::atomic<int> calls{0};
    const uint32_t id = platform::StartPeriodicTimer(5, [&] { ++calls; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return calls >= 3; }));
    EXPECT_TRUE(platform::KillPeriodicTimer(id));
    // Read only after the kill; the 30 ms that follow would hold six more calls at a 5 ms
    // interval.
    const int afterKill = calls;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, afterKill);
    EXPECT_FALSE(platform::KillPeriodicTimer(id));
}

TEST(PeriodicTimerTest, RefusesBadArgumentsWithIdZero)
{
    EXPECT_EQ(platform::StartPeriodicTimer(0, [] {}), 0u);
    EXPECT_EQ(platform::StartPeriodicTimer(100, nullptr), 0u);
    EXPECT_FALSE(platform::KillPeriodicTimer(0));
}

TEST(PeriodicTimerTest, IdsAreDistinct)
{
    // A one-second interval keeps both timers alive while their ids are compared.
    const uint32_t a = platform::StartPeriodicTimer(1000, [] {});
    const uint32_t b = platform::StartPeriodicTimer(1000, [] {});
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(platform::KillPeriodicTimer(a));
    EXPECT_TRUE(platform::KillPeriodicTimer(b));
}

TEST(PeriodicTimerTest, CallbackCanKillItsOwnTimer)
{
    std::atomic<int> calls{0};
    std::atomic<uint32_t> id{0};
    std::atomic<bool> killed{false};
    id = platform::StartPeriodicTimer(2, [&] {
        // The first call can come before the id has been stored, so the callback waits for it.
        while (id == 0)
            std::this_thread::yield();
        // A kill from inside the callback must not wait for that callback to finish, or it would
        // wait for itself.
        if (++calls == 3)
            killed = platform::KillPeriodicTimer(id);
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return killed.load(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(platform::KillPeriodicTimer(id));
}

// The callback uses locals by reference, so once the kill returns no call may still be running.
TEST(PeriodicTimerTest, KillWaitsForARunningCallback)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    const uint32_t id = platform::StartPeriodicTimer(1, [&] {
        inside = true;
        std::this_thread::sleep_for(40ms);
        finished = true;
    });
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    ASSERT_TRUE(platform::KillPeriodicTimer(id));
    // The kill arrives during the 40 ms sleep, so finished is true only if it waited.
    EXPECT_TRUE(finished);
}
