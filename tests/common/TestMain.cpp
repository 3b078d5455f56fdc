#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
// The address checker hands freed memory back to the system every few
// seconds; the screen tests free and allocate pictures of megabytes all the
// time and paid a third of their CPU time faulting those pages back in and
// flushing the other threads' address caches. Keeping the memory changes no
// check: freed blocks still wait in quarantine. ASAN_OPTIONS still overrides.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1";
}
#endif

// Every test program runs headless unless the caller chose otherwise: no
// window system and no sound card are needed, and nothing blocks on a person.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("PURRWOOF_HEADLESS", "1", 0);
    // Mesa's software renderer draws the tests' small windows on the calling
    // thread: its worker threads would cost a quarter more CPU time and change
    // no pixel.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
