#pragma once

#include "tests/platform/rwgl/GlFixture.h"

// The engine started once for a menu test suite, in a small window.
class MenuGlSuite : public GlEngineSuite
{
protected:
    static void SetUpTestSuite() { StartSuite("menu test", 64, 48); }
    static void TearDownTestSuite() { StopSuite(); }
};
