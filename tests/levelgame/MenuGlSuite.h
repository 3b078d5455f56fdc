#pragma once

#include "tests/platform/rwgl/GlFixture.h"

#include <memory>

// GlFixture's window and engine, started once for a whole suite: starting
// them costs about a second on a busy machine, far more than the few frames
// a menu test draws. Each test makes its own target and textures.
class MenuGlSuite : public GlFixture
{
protected:
    static void SetUpTestSuite()
    {
        platform::SetLogHook(&GlFixture::CaptureLog);
        platform::WindowDesc desc;
        desc.title = "menu test";
        desc.width = 64;
        desc.height = 48;
        s_window = platform::Window::Create(desc);
        if (s_window == nullptr || !RwEngineInit(0x200000))
            return;
        s_initialised = true;
        RwEngineOpenParams params{s_window.get()};
        if (!RwEngineOpen(&params))
            return;
        s_opened = true;
        s_started = RwEngineStart();
    }

    static void TearDownTestSuite()
    {
        if (s_started)
            RwEngineStop();
        if (s_opened)
            RwEngineClose();
        if (s_initialised)
            RwEngineTerm();
        s_started = s_opened = s_initialised = false;
        s_window.reset();
        platform::SetLogHook(nullptr);
    }

    void SetUp() override
    {
        s_errors.clear();
        ASSERT_TRUE(s_started) << "the GL engine did not start";
    }

    void TearDown() override { EXPECT_TRUE(s_errors.empty()) << (s_errors.empty() ? "" : s_errors.front()); }

private:
    static inline std::unique_ptr<platform::Window> s_window;
    static inline bool s_initialised = false;
    static inline bool s_opened = false;
    static inline bool s_started = false;
};
