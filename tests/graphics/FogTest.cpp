/*
 * Renders Fog objects and reads back what they left in the current render states and in the scene
 * camera's fog distance.
 */
#include "graphics/Fog.h"

#include "RecordedScene.h"
#include "platform/rw/RwCamera.h"

#include <gtest/gtest.h>

namespace
{
using FogTest = RecordedScene;

RwInt32 State(RwRenderState state)
{
    return RwRenderStatesCurrent().Get(state);
}
}

TEST_F(FogTest, RenderSetsTheRendererStatesForEachType)
{
    struct Case
    {
        int type;
        RwInt32 rendererType;
    };
    // The reversed types and unknown numbers all fall back to linear.
    const Case cases[] = {{Fog::kLinear, rwFOGTYPELINEAR},
                          {Fog::kExponential, rwFOGTYPEEXPONENTIAL},
                          {Fog::kExponential2, rwFOGTYPEEXPONENTIAL2},
                          {Fog::kReversedExp, rwFOGTYPELINEAR},
                          {Fog::kReversedExp2, rwFOGTYPELINEAR},
                          {17, rwFOGTYPELINEAR},
                          {-1, rwFOGTYPELINEAR}};
    for (const Case& c : cases)
    {
        // Clears the previous case's values, which could otherwise pass for this one's.
        RwRenderStatesReset();
        Fog fog;
        fog.SetEnabled(true);
        fog.SetType(c.type);
        fog.SetColor(Color(1.0f, 0.5f, 0.0f, 0.25f));
        fog.SetDensity(0.125f);
        fog.SetDistance(42.0f);
        fog.Render();
        EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1) << c.type;
        EXPECT_EQ(State(rwRENDERSTATEFOGTYPE), c.rendererType) << c.type;
        // Packed as alpha, red, green, blue: 0.5 becomes 127 (7F), and alpha is FF although the
        // colour's own is 0.25.
        EXPECT_EQ(static_cast<RwUInt32>(State(rwRENDERSTATEFOGCOLOR)), 0xFFFF7F00u) << c.type;
        EXPECT_EQ(RwRenderStatesCurrent().fogDensity, 0.125f);
        EXPECT_EQ(RwCameraGetFogDistance(camera_.GetRwCamera()), 42.0f);
    }
}

TEST_F(FogTest, DisabledFogSwitchesFogOffAndLastsUntilChanged)
{
    Fog on;
    on.SetEnabled(true);
    on.Render();
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1);
    // Colour and distance are written even with fog disabled; the distance read below is the 0 of
    // a new Fog.
    Fog off;
    off.SetColor(Color(2.0f, -1.0f, 0.5f));
    off.Render();
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 0);
    // Channels outside 0 .. 1 stay in their own byte.
    EXPECT_EQ(static_cast<RwUInt32>(State(rwRENDERSTATEFOGCOLOR)), 0xFFFF007Fu);
    EXPECT_EQ(RwCameraGetFogDistance(camera_.GetRwCamera()), 0.0f);
}

TEST_F(FogTest, WithoutACameraOnlyTheStatesChange)
{
    // With no camera set there is nowhere to put the distance, so Render has to skip it and still
    // switch fog on.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    Fog fog;
    fog.SetEnabled(true);
    fog.SetDistance(9.0f);
    fog.Render();
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1);
}
