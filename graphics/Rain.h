#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"

#include <cstdint>
#include <vector>

class Texture;

// Falling rain around its position: streaks in a box, a shimmering fog
// sphere, up to three scrolling rain sheets over the screen and drops
// running down the screen, all scaled by an intensity between 0 and 1.
class Rain : public RenderObject
{
public:
    struct Parameters
    {
        int numParticles = 1000;
        Vector3 particleDirection{0.0f, -1.0f, 0.0f};
        float particleSpeed = 2.0f; // distance per move
        float particleLength = 5.0f;
        float rainAreaX = 30.0f; // half extents of the spawn box
        float rainAreaZ = 30.0f;
        float startHeight = 10.0f;
        float startHeightRandom = 2.0f;
        float minimumHeight = -5.0f; // a streak below it (above the position) starts again
        Color startColor{30, 100, 160, 75};
        Color endColor{60, 120, 200, 150};
        bool displayRainSphere = true;
        float fogFrequency = 10.0f;
        float fogTimeSpeed = 2.0f; // rate of the rain clock
        float fogPositionSpeed = 0.2f;
        Color fogColor{84, 92, 103, 200};
        int numDrops = 20;
        float dropsScale = 1.0f;
        int numSheets = 3;
        float sheetAlpha = 1.0f;
        float sheetMoveScale = 3.0f;
    };

    // A drop on a screen of 800 x 800.
    struct Drop
    {
        float x = 0.0f;
        float y = 0.0f;
        float life = 0.0f;
        float initialLife = 0.0f;
        float width = 0.0f; // 0: invisible
        float height = 0.0f;
        float u = 0.0f; // which of the 2 x 2 drop pictures
        float v = 0.0f;
    };

    struct Sheet
    {
        float u = 0.0f;
        float v = 0.0f;
        float speedU = 0.0f;
        float speedV = 0.0f;
        float accelerationU = 0.0f;
        float accelerationV = 0.0f;
        float expiry = 0.0f; // rain clock at which it changes course
    };

    static constexpr int kMaxSheets = 3;
    static constexpr int kMaxParticles = 100000;
    static constexpr int kMaxDrops = 1000;
    static constexpr const char* kDropsTexture = "<PP>\\HUD\\Textures\\rain1.tga";
    static constexpr const char* kSheetsTexture = "<PP>\\HUD\\Textures\\rain2.tga";

    Rain();
    ~Rain() override;
    Rain(const Rain&) = delete;
    Rain& operator=(const Rain&) = delete;

    // Counts on the page outside their range are held to it with a logged
    // error; reading ends with Reset.
    void Serialize(Serializer& serializer, const char* name) override;
    void Update(float seconds) override;
    void Render() override;

    // Loads the shared textures when missing, sizes the streaks and drops
    // from the parameters and starts every streak, drop and sheet afresh.
    void Reset();
    void DrawFogSphere(float radius, bool depthTest);

    Parameters& GetParameters() { return m_parameters; }
    const std::vector<Vector3>& GetStreaks() const { return m_streaks; }
    const std::vector<Drop>& GetDrops() const { return m_drops; }
    const Sheet& GetSheet(int index) const { return m_sheets[index]; }
    float GetRainClock() const { return m_rainClock; }
    float GetIntensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    void SetIntensityRate(float rate) { m_intensityRate = rate; }

    // The streaks' own generator, shared by every rain object.
    static void SeedStreaks(uint32_t state) { s_streakState = state; }
    static int GetLiveCount() { return s_liveCount; }
    static Texture* GetDropsTexture() { return s_dropsTexture; }
    static Texture* GetSheetsTexture() { return s_sheetsTexture; }

private:
    static uint32_t NextStreakDraw();
    static void LoadTextures();
    static void ReleaseTextures();

    void BoundCounts();
    void RespawnStreak(int index);
    void RespawnDrop(int index);
    void RespawnSheet(int index);
    void RenderStreaks();
    void RenderSheets(float width, float height);
    void RenderDrops(float width, float height);

    Parameters m_parameters;
    float m_rainClock = 0.0f;
    float m_intensity = 1.0f;
    float m_intensityRate = 0.0f;
    std::vector<Vector3> m_streaks;
    std::vector<Drop> m_drops;
    Sheet m_sheets[kMaxSheets];

    static inline uint32_t s_streakState = 0;
    static inline int s_liveCount = 0;
    static inline Texture* s_dropsTexture = nullptr;
    static inline Texture* s_sheetsTexture = nullptr;
};
