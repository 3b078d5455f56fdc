#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// A thread-local block that starts 16 bytes into a page once made the leak
// check guess the block's extent from the allocator's chunk header in front
// of it and scan from a wild address, killing the test program. Threads are
// started until one's block lands there; that thread waits while the check
// runs.
TEST(LeakCheck, RunsOverThreadLocalBlockSixteenBytesIntoAPage)
{
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "only the address-checked build checks for leaks";
#else
    void* library = dlopen(PW_TLS_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using BlockFunction = void* (*)();
    const auto block = reinterpret_cast<BlockFunction>(dlsym(library, "pw_tls_probe_block"));
    ASSERT_NE(block, nullptr) << dlerror();

    constexpr std::uintptr_t kPageMask = 0xfff;
    constexpr std::uintptr_t kMisguessedOffset = 16;
    bool landed = false;
    int attempts = 0;
    for (; attempts < 20000 && !landed; ++attempts)
    {
        std::atomic<std::uintptr_t> address{0};
        std::atomic<bool> release{false};
        std::thread thread([&] {
            const auto at = reinterpret_cast<std::uintptr_t>(block());
            address = at;
            if ((at & kPageMask) == kMisguessedOffset)
                while (!release)
                    std::this_thread::yield();
        });
        while (address == 0)
            std::this_thread::yield();
        landed = (address & kPageMask) == kMisguessedOffset;
        if (landed)
        {
            EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
        }
        release = true;
        thread.join();
    }
    dlclose(library);
    EXPECT_TRUE(landed) << "no thread's block started 16 bytes into a page in " << attempts << " threads";
#endif
}
}
