#include "platform/os/PeriodicTimer.h"

#include "platform/os/PlatformLog.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform
{
namespace
{
struct Timer
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread;
};

// Never destroyed: a timer still running while the process exits must not
// find its registry gone.
struct Registry
{
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<Timer>> timers;
    uint32_t lastId = 0;
};

Registry& Timers()
{
    static Registry* registry = new Registry;
    return *registry;
}

void RunTimer(const std::shared_ptr<Timer>& timer, std::chrono::milliseconds period, const TimerCallback& callback)
{
    auto next = std::chrono::steady_clock::now() + period;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(timer->mutex);
            timer->wake.wait_until(lock, next, [&] { return timer->stopped; });
            if (timer->stopped)
                return;
        }
        callback();
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now + period;
    }
}
}

uint32_t StartPeriodicTimer(int periodMilliseconds, TimerCallback callback)
{
    if (periodMilliseconds < 1 || !callback)
        return 0;
    auto timer = std::make_shared<Timer>();
    Registry& registry = Timers();
    std::lock_guard<std::mutex> registryLock(registry.mutex);
    uint32_t id = ++registry.lastId;
    if (id == 0)
        id = ++registry.lastId;
    try
    {
        // The thread starts under the registry lock, so a kill from another
        // thread finds the thread object in place.
        timer->thread = std::thread(RunTimer, timer, std::chrono::milliseconds(periodMilliseconds), std::move(callback));
    }
    catch (const std::system_error& error)
    {
        Log(LogLevel::Error, "PeriodicTimer: no thread (%s)\n", error.what());
        return 0;
    }
    registry.timers[id] = std::move(timer);
    return id;
}

bool KillPeriodicTimer(uint32_t id)
{
    std::shared_ptr<Timer> timer;
    {
        Registry& registry = Timers();
        std::lock_guard<std::mutex> registryLock(registry.mutex);
        const auto it = registry.timers.find(id);
        if (it == registry.timers.end())
            return false;
        timer = std::move(it->second);
        registry.timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(timer->mutex);
        timer->stopped = true;
    }
    timer->wake.notify_all();
    // Only the caller that took the timer out of the registry reaches here,
    // so the thread object has one owner.
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();
    else
        timer->thread.join();
    return true;
}
}
