#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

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
    const int result = RUN_ALL_TESTS();
#ifdef __SANITIZE_ADDRESS__
    // The leak check runs here, while every thread is idle, rather than at
    // exit: there its tracer now and then crashed on a thread the library
    // shutdown was tearing down ("Tracer caught signal 11"), failing a
    // program whose tests had all passed. What is unreachable now is as
    // unreachable then; a leak still fails the program.
    __lsan_do_leak_check();
#endif
    return result;
}
