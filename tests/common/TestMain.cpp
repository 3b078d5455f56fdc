#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#ifdef __SANITIZE_ADDRESS__
// The address checker hands freed memory back to the system every few
// seconds; the screen tests free and allocate pictures of megabytes all the
// time and paid a third of their CPU time faulting those pages back in and
// flushing the other threads' address caches. Keeping the memory changes no
// check: freed blocks still wait in quarantine. ASAN_OPTIONS still overrides.
//
// The leak checker's watch on dynamic thread-local blocks guesses a block's
// extent from the 16 bytes in front of it whenever the block starts 16 bytes
// into a page. The C library allocates those blocks with malloc for the
// libraries loaded at run time (the graphics driver), so now and then the
// guess reads the allocator's own chunk header and the leak check scans from
// a wild address ("Tracer caught signal 11"), failing a program whose tests
// had all passed. Without the watch nothing goes unseen: the blocks are
// ordinary heap blocks, reached from the thread's block table like any other.
constexpr const char* kAddressCheckDefaults = "allocator_release_to_os_interval_ms=-1:intercept_tls_get_addr=0";

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return kAddressCheckDefaults;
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
#ifdef __SANITIZE_ADDRESS__
    // The programs a test starts (the game itself) take the same defaults;
    // the caller's own options come after ours and still win.
    {
        std::string options = kAddressCheckDefaults;
        if (const char* caller = std::getenv("ASAN_OPTIONS"); caller != nullptr && *caller != '\0')
            options += std::string(":") + caller;
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef __SANITIZE_ADDRESS__
    // The leak check runs here, while every thread is idle, rather than at
    // exit, where the libraries' shutdown may still be tearing threads down.
    // What is unreachable now is as unreachable then; a leak still fails the
    // program.
    __lsan_do_leak_check();
#endif
    return result;
}
