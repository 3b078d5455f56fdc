#include <gtest/gtest.h>

#include <cstdlib>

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
