/*
 * Draws rain in layers: falling streaks and a shimmering fog sphere in the world, then moving
 * sheets and running drops over the screen. Reset sizes and scatters everything from the
 * parameters, Update moves it and respawns what has run out, and Render only reads that state.
 * m_rainClock drives the fog, the pulse of the sheets and their expiry; m_intensity fades or hides
 * the layers. The textures are shared by all instances and looked up in the texture manager before
 * they are drawn.
 */
#include "graphics/Rain.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "graphics/Camera.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, Rain)

namespace
{
constexpr uint32_t kStreakMultiplier = 22695477u;
// NextStreakDraw gives 0..65535: divided by 32768, less 1, it spans -1 to just below 1; divided by
// 65536 it spans 0 to just below 1.
constexpr float kHalfDrawRange = 32768.0f;
constexpr float kDrawRange = 65536.0f;
constexpr int kLinesPerBatch = 256;

// Drops live on a screen of 800 x 800 units, scaled to the camera.
constexpr int kDropScreen = 800;
// This is 1 / 800 and has to change together with kDropScreen.
constexpr float kDropScreenScale = 0.00125f;
constexpr int kFrontDrops = 15; // the first layer draws these
constexpr int kLongLivedDropsFrom = 16;
constexpr float kLongLifeFactor = 3.0f;
constexpr float kVisibleIntensity = 0.8f;

constexpr float kFogSphereRadius = 10.0f;
constexpr int kSphereColumns = 12;
constexpr int kSphereRows = 6;
constexpr float kColumnAngle = 0.52359873f;
// A fifth of a half turn, so that rows 0 to 5 run from pole to pole.
constexpr float kRowAngle = 0.6283185f;
constexpr int kSphereVertices = kSphereColumns * kSphereRows;
constexpr int kSphereIndices = kSphereColumns * kSphereRows * 6;

float Fraction(float numerator, float denominator)
{
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

void BoundCount(int& count, int limit, const char* key)
{
    if (count >= 0 && count <= limit)
        return;
    // The bounded value replaces the caller's: the counts are cast to size_t to size the vectors,
    // where a negative one would become huge.
    const int bounded = std::clamp(count, 0, limit);
    DebugError("Rain: \"%s\" %d is outside 0..%d; %d is used\n", key, count, limit, bounded);
    count = bounded;
}

RwRaster* ManagedRaster(Texture* texture)
{
    // The texture manager may have dropped the texture (a level's DeleteAll).
    if (texture == nullptr)
        return nullptr;
    // Only the pointer's value is compared, and the texture is not touched until it is found,
    // since a dropped one may already be deleted.
    const std::vector<Texture*>& textures = TextureManager::Instance()->GetTextures();
    if (std::find(textures.begin(), textures.end(), texture) == textures.end())
        return nullptr;
    return texture->GetRaster();
}
}

Rain::Rain()
{
    ++s_liveCount;
    Reset();
}

Rain::~Rain()
{
    // The last instance to go releases the shared textures; until then another may still draw with
    // them.
    if (--s_liveCount == 0)
        ReleaseTextures();
}

void Rain::LoadTextures()
{
    TextureManager* manager = TextureManager::Instance();
    if (ManagedRaster(s_dropsTexture) == nullptr)
        s_dropsTexture = manager->GetTexture(kDropsTexture, nullptr, false);
    if (ManagedRaster(s_sheetsTexture) == nullptr)
        s_sheetsTexture = manager->GetTexture(kSheetsTexture, nullptr, false);
}

void Rain::ReleaseTextures()
{
    TextureManager* manager = TextureManager::Instance();
    // A texture already gone from the manager is not removed again. Clearing the pointers makes
    // the next LoadTextures fetch both anew.
    if (ManagedRaster(s_dropsTexture) != nullptr)
        manager->RemoveTexture(s_dropsTexture);
    if (ManagedRaster(s_sheetsTexture) != nullptr)
        manager->RemoveTexture(s_sheetsTexture);
    s_dropsTexture = nullptr;
    s_sheetsTexture = nullptr;
}

uint32_t Rain::NextStreakDraw()
{
    // The product wraps modulo 2^32 and the upper 16 bits are the draw: state 1 becomes 2 *
    // 22695477 + 1 = 45390955, which gives 692.
    s_streakState = std::rotl(s_streakState, 1) * kStreakMultiplier + 1u;
    return s_streakState >> 16;
}

void Rain::Serialize(Serializer& serializer, const char* name)
{
    Parameters& p = m_parameters;
    serializer.BeginSection("Rain", name);
    serializer.Int("Num particles", &p.numParticles);
    serializer.Vector("Particle Direction", &p.particleDirection);
    serializer.Float("Particle Speed", &p.particleSpeed);
    serializer.Float("Particle Length", &p.particleLength);
    serializer.Float("rain area x", &p.rainAreaX);
    serializer.Float("rain area z", &p.rainAreaZ);
    serializer.Float("start height", &p.startHeight);
    serializer.Float("start height random", &p.startHeightRandom);
    serializer.Float("minimum height", &p.minimumHeight);
    serializer.Color("particle start color", &p.startColor);
    serializer.Color("particle end color", &p.endColor);
    serializer.Bool("display rain sphere", &p.displayRainSphere);
    serializer.Float("Fog frequency", &p.fogFrequency);
    serializer.Float("Fog time speed", &p.fogTimeSpeed);
    serializer.Float("Fog position speed", &p.fogPositionSpeed);
    serializer.Color("Fog color", &p.fogColor);
    serializer.Int("Num drops", &p.numDrops);
    serializer.Float("Drops scale", &p.dropsScale);
    serializer.Int("Num Sheets", &p.numSheets);
    serializer.Float("Sheet Alpha", &p.sheetAlpha);
    serializer.Float("Sheet Move Scale", &p.sheetMoveScale);
    serializer.EndSection();
    BoundCounts();
    if (serializer.IsReading())
        Reset();
}

void Rain::BoundCounts()
{
    BoundCount(m_parameters.numParticles, kMaxParticles, "Num particles");
    BoundCount(m_parameters.numDrops, kMaxDrops, "Num drops");
    // More sheets than there are simply means all of them.
    m_parameters.numSheets = std::clamp(m_parameters.numSheets, 0, kMaxSheets);
}

void Rain::Reset()
{
    LoadTextures();
    // The counts must be in range before they size the vectors, and the vectors must be sized
    // before the respawns index them.
    BoundCounts();
    m_drops.assign(static_cast<size_t>(m_parameters.numDrops), Drop{});
    m_streaks.assign(static_cast<size_t>(m_parameters.numParticles), Vector3{});
    for (int i = 0; i < m_parameters.numParticles; ++i)
        RespawnStreak(i);
    for (int i = 0; i < m_parameters.numDrops; ++i)
        RespawnDrop(i);
    // All kMaxSheets are prepared, not just the numSheets in use, so a sheet is ready if numSheets
    // is raised. The offsets are zeroed here because RespawnSheet leaves them alone.
    for (int k = 0; k < kMaxSheets; ++k)
    {
        m_sheets[k].u = 0.0f;
        m_sheets[k].v = 0.0f;
        RespawnSheet(k);
    }
}

void Rain::RespawnStreak(int index)
{
    const Parameters& p = m_parameters;
    Vector3& streak = m_streaks[static_cast<size_t>(index)];
    // With rainAreaX 20, a draw of 49152 gives 1.5 - 1 = 0.5, which is 10 units from the position.
    streak.x = (static_cast<float>(NextStreakDraw()) / kHalfDrawRange - 1.0f) * p.rainAreaX + m_position.x;
    streak.y = static_cast<float>(NextStreakDraw()) / kDrawRange * p.startHeightRandom + p.startHeight + m_position.y;
    streak.z = (static_cast<float>(NextStreakDraw()) / kHalfDrawRange - 1.0f) * p.rainAreaZ + m_position.z;
}

void Rain::RespawnDrop(int index)
{
    Drop& drop = m_drops[static_cast<size_t>(index)];
    drop.x = static_cast<float>(RandomInt(kDropScreen));
    drop.y = static_cast<float>(RandomInt(kDropScreen));
    drop.life = RandomFloat01() * 4.0f + 0.5f;
    // From index 16 on only the initial life is tripled, not the life itself. With life 2 and
    // initial life 6 the fraction left starts at a third, so in RenderDrops the fade begins at
    // once and the wobble, which goes with the square, starts at a ninth of its strength.
    drop.initialLife = index >= kLongLivedDropsFrom ? drop.life * kLongLifeFactor : drop.life;
    const int width = RandomInt(10) + 35;
    const int height = width + RandomInt(8) - 4;
    drop.width = static_cast<float>(width) * m_parameters.dropsScale;
    drop.height = static_cast<float>(height) * m_parameters.dropsScale;
    drop.u = RandomInt(32) <= 16 ? 0.5f : 0.0f;
    drop.v = RandomInt(32) <= 16 ? 0.5f : 0.0f;
    // The fourth picture of the grid is never used.
    if (drop.u == 0.5f && drop.v == 0.5f)
    {
        drop.u = 0.0f;
        drop.v = 0.0f;
    }
    // No width hides the drop for this whole life, even if the intensity rises meanwhile; a drop
    // already visible runs to its end when the rain weakens.
    if (m_intensity < kVisibleIntensity)
        drop.width = 0.0f;
}

void Rain::RespawnSheet(int index)
{
    Sheet& sheet = m_sheets[index];
    // The sideways speed grows with the index: sheet 0 starts with none, sheet 2 with up to 0.6
    // either way.
    sheet.speedU = (RandomFloat01() * 0.3f - 0.15f) * 2.0f * static_cast<float>(index);
    sheet.speedV = -(RandomFloat01() * 0.2f + 0.2f);
    sheet.accelerationU = RandomFloat01() * 0.3f - 0.15f;
    sheet.accelerationV = RandomFloat01() * 0.3f - 0.15f;
    // The expiry is in units of the rain clock, which are seconds only while fogTimeSpeed is 1.
    sheet.expiry = m_rainClock + RandomFloat01() * 4.0f;
}

void Rain::Update(float seconds)
{
    const Parameters& p = m_parameters;
    m_rainClock += seconds * p.fogTimeSpeed;
    m_intensity = std::clamp(m_intensity + seconds * m_intensityRate, 0.0f, 1.0f);

    // Half the streaks move each frame, taking turns.
    const Vector3 step = p.particleDirection * p.particleSpeed;
    const float floor = p.minimumHeight + m_position.y;
    // With 5 streaks an even frame moves 0, 2 and 4, an odd one 1 and 3. particleSpeed is a
    // distance per move, not per second.
    const size_t first = static_cast<size_t>(TimeInfo::Instance()->GetFrameCount() & 1);
    for (size_t i = first; i < m_streaks.size(); i += 2)
    {
        m_streaks[i] = m_streaks[i] + step;
        // A respawn uses the present m_position, so the rain follows a moving position streak by
        // streak, while those in the air keep their place in the world.
        if (m_streaks[i].y < floor)
            RespawnStreak(static_cast<int>(i));
    }

    for (size_t i = 0; i < m_drops.size(); ++i)
    {
        m_drops[i].life -= seconds;
        if (m_drops[i].life < 0.0f)
            RespawnDrop(static_cast<int>(i));
    }

    for (int k = 0; k < p.numSheets; ++k)
    {
        Sheet& sheet = m_sheets[k];
        sheet.u += seconds * p.sheetMoveScale * sheet.speedU;
        sheet.v += seconds * p.sheetMoveScale * sheet.speedV;
        // Under wrap addressing a whole unit of texture shows the same picture, so taking it off
        // keeps the offset small without a visible jump: 1.02 becomes 0.02.
        for (float* offset : {&sheet.u, &sheet.v})
        {
            if (*offset > 1.0f)
                *offset -= 1.0f;
            else if (*offset < -1.0f)
                *offset += 1.0f;
        }
        sheet.speedU += seconds * sheet.accelerationU;
        sheet.speedV += seconds * sheet.accelerationV;
        // The respawn changes speeds and accelerations but not the offsets, so the sheet turns
        // without jumping.
        if (m_rainClock > sheet.expiry)
            RespawnSheet(k);
    }
}

void Rain::Render()
{
    RenderStreaks();
    if (m_parameters.displayRainSphere && m_intensity > kVisibleIntensity)
        DrawFogSphere(kFogSphereRadius, false);
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    RenderSheets(width, height);
    RenderDrops(width, height);
}

void Rain::RenderStreaks()
{
    if (m_streaks.empty())
        return;
    const Parameters& p = m_parameters;
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEGOURAUD));
    states.Set(rwRENDERSTATETEXTURERASTER, uintptr_t{0});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDONE));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    // With additive blending the alpha sets how much light a streak adds, so scaling it by the
    // intensity fades the rain to nothing.
    const RwUInt32 head = PackColour(Color(p.startColor.r, p.startColor.g, p.startColor.b, p.startColor.a * m_intensity));
    const RwUInt32 tail = PackColour(Color(p.endColor.r, p.endColor.g, p.endColor.b, p.endColor.a * m_intensity));
    const Vector3 length = p.particleDirection * p.particleLength;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    for (size_t first = 0; first < m_streaks.size(); first += kLinesPerBatch)
    {
        // 600 streaks go out as batches of 256, 256 and 88.
        const int lines = static_cast<int>(std::min<size_t>(kLinesPerBatch, m_streaks.size() - first));
        cache->Reset();
        RwIm3DVertex* vertices = cache->AllocVertices(lines * 2);
        for (int i = 0; i < lines; ++i)
        {
            const Vector3& from = m_streaks[first + static_cast<size_t>(i)];
            const Vector3 to = from + length;
            vertices[i * 2] = RwIm3DVertex{{from.x, from.y, from.z}, {0.0f, 0.0f, 0.0f}, head, 0.0f, 0.0f};
            vertices[i * 2 + 1] = RwIm3DVertex{{to.x, to.y, to.z}, {0.0f, 0.0f, 0.0f}, tail, 0.0f, 0.0f};
        }
        // RwIm3DEnd must only close a transform that succeeded, so a failed batch is skipped
        // whole.
        if (RwIm3DTransform(vertices, static_cast<RwUInt32>(lines * 2), nullptr, 0) != nullptr)
        {
            RwIm3DRenderPrimitive(rwPRIMTYPELINELIST);
            RwIm3DEnd();
        }
    }
    cache->Reset();
}

// Builds a shell of 12 columns by 6 rows around m_position whose alpha ripples with place and
// time, then draws it as one indexed list. Without depthTest the fog covers whatever is already
// drawn.
void Rain::DrawFogSphere(float radius, bool depthTest)
{
    const Parameters& p = m_parameters;
    const ColorBytes fog = p.fogColor.ToRwRGBA();
    const float t = m_rainClock;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->Reset();
    RwIm3DVertex* vertices = cache->AllocVertices(kSphereVertices);
    for (int c = 0; c < kSphereColumns; ++c)
    {
        const float a = static_cast<float>(c) * kColumnAngle;
        for (int r = 0; r < kSphereRows; ++r)
        {
            const float b = static_cast<float>(r) * kRowAngle;
            const Vector3 n(std::sin(a) * std::sin(b), std::cos(b), std::cos(a) * std::sin(b));
            const Vector3 position = m_position + n * radius;
            const Vector3 w = n * p.fogFrequency + m_position * p.fogPositionSpeed;
            // Three sines add up to -3..3, and 0.5 plus a sixth of that lies in 0..1. A fog alpha
            // of 120 and a shimmer of 1.5 give 120 * 0.75 = 90.
            const float shimmer = std::sin(0.5f * t + 0.25f * w.x) + std::sin(w.y + t) +
                                  std::sin(0.33333334f * t + 0.25f * w.z);
            // A fog clock or frequency from the settings file that ran past
            // any float leaves the shimmer no number: then no fog shows.
            const int alpha =
                TruncateClamped(static_cast<float>(fog.alpha) * (0.5f + 0.16666667f * shimmer), 0, 255);
            vertices[c * kSphereRows + r] =
                RwIm3DVertex{{position.x, position.y, position.z},
                             {0.0f, 0.0f, 0.0f},
                             RwIm2DPackColor(fog.red, fog.green, fog.blue, static_cast<RwUInt8>(alpha)),
                             0.0f,
                             0.0f};
        }
    }
    RwImVertexIndex* indices = cache->AllocIndices(kSphereIndices);
    int n = 0;
    for (int c = 0; c < kSphereColumns; ++c)
    {
        const int next = (c + 1) % kSphereColumns;
        for (int r = 0; r < kSphereRows; ++r)
        {
            // The last row is followed by row 0 again. Those cells join the two poles and have
            // practically no area, but they count towards kSphereIndices.
            const int below = (r + 1) % kSphereRows;
            // Two triangles a cell: column 0, row 1 gives 1, 2, 8 and 1, 8, 7.
            const int cell[6] = {c * kSphereRows + r,    c * kSphereRows + below, next * kSphereRows + below,
                                 c * kSphereRows + r,    next * kSphereRows + below, next * kSphereRows + r};
            for (int index : cell)
                indices[n++] = static_cast<RwImVertexIndex>(index);
        }
    }
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEGOURAUD));
    states.Set(rwRENDERSTATETEXTURERASTER, uintptr_t{0});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDINVSRCALPHA));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATECULLMODE, static_cast<uintptr_t>(rwCULLMODECULLNONE));
    states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(depthTest ? 1 : 0));
    // Fog in the depth buffer would hide things drawn later behind it.
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    if (RwIm3DTransform(vertices, kSphereVertices, nullptr, 0) != nullptr)
    {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, kSphereIndices);
        RwIm3DEnd();
    }
    cache->Reset();
}

void Rain::RenderSheets(float width, float height)
{
    RwRaster* raster = ManagedRaster(s_sheetsTexture);
    if (raster == nullptr)
        return;
    const Parameters& p = m_parameters;
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
    states.Set(rwRENDERSTATETEXTURERASTER, raster);
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDINVSRCALPHA));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATETEXTUREADDRESS, static_cast<uintptr_t>(rwTEXTUREADDRESSWRAP));
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    // The states above serve all the sheets, so the quads are told not to set their own. The
    // previous setting goes back after the loop, since it governs other 2D drawing too.
    const bool applied = GetImmediate2DStates();
    SetImmediate2DStates(false);
    for (int k = 0; k < p.numSheets; ++k)
    {
        const Sheet& sheet = m_sheets[k];
        // This gives 1, 1/3, 1/5 and so on: a later sheet spans a smaller piece of the texture and
        // so shows it larger.
        const float scale = 1.0f / static_cast<float>(2 * k + 1);
        const float tiling = 0.5f * p.sheetMoveScale * scale;
        const float clock = m_rainClock;
        // The product of sine and cosine lies in -1..1, so the outer bracket lies in 0.1..0.2.
        // Subtracting k keeps the sheets from pulsing in step.
        const float alpha = ((std::sin(clock) * std::cos(2.0f * std::cos(clock - static_cast<float>(k))) + 1.0f) * 0.05f +
                             0.1f) *
                            p.sheetAlpha * m_intensity;
        DrawTexturedQuad2D(raster, Rect(0.0f, 0.0f, width, height), Rect(sheet.u, sheet.v, tiling, tiling),
                           Color(0.95f, 0.95f, 1.0f, alpha));
    }
    SetImmediate2DStates(applied);
}

void Rain::RenderDrops(float width, float height)
{
    RwRaster* raster = ManagedRaster(s_dropsTexture);
    if (raster == nullptr)
        return;
    const float sx = width * kDropScreenScale;
    const float sy = height * kDropScreenScale;
    // A drop of no width is invisible, and one that shrinks past nothing is
    // not drawn mirrored.
    const auto draw = [&](const Drop& drop, const Rect& rect, const Color& colour) {
        // drop.width is tested on its own because the wobble below can give a hidden drop's
        // rectangle a positive width.
        if (drop.width <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f)
            return;
        // The negative size runs through the cell from its far corner, turning the picture by half
        // a turn: for u 0.5 it goes from 1 back to 0.5.
        DrawTexturedQuad2D(raster, rect, Rect(drop.u + 0.5f, drop.v + 0.5f, -0.5f, -0.5f), colour);
    };
    const size_t front = std::min<size_t>(kFrontDrops, m_drops.size());
    for (size_t i = 0; i < front; ++i)
    {
        const Drop& drop = m_drops[i];
        // f stays 1 until the last third of the life and then falls to 0. With a sixth left f is
        // 0.5, so the drop is 11 units narrower and 100 taller, at alpha 0.275.
        const float f = std::min(Fraction(drop.life, drop.initialLife) * 3.0f, 1.0f);
        draw(drop,
             Rect(sx * drop.x, sy * drop.y, sx * (drop.width - 22.0f * (1.0f - f)),
                  sy * (drop.height + 200.0f * (1.0f - f))),
             Color(0.7f, 0.7f, 0.7f, 0.55f * f));
    }
    // This pass draws the front drops a second time along with the rest, fainter and sliding down
    // by up to 150 units as they fade.
    for (size_t i = 0; i < m_drops.size(); ++i)
    {
        const Drop& drop = m_drops[i];
        const float b = Fraction(drop.life, drop.initialLife);
        // This is the strength of the wobble: with half the life left it is down to a quarter.
        const float m = b * b;
        const float f = std::min(3.0f * b, 1.0f);
        const float phase = static_cast<float>(i);
        Rect rect(sx * drop.x, sy * (drop.y + 150.0f * (1.0f - f)), sx * (drop.width - 18.0f * (1.0f - f)),
                  sy * (drop.height + 50.0f * (1.0f - f)));
        // The drop wobbles as it runs.
        rect.x -= 2.0f * m * std::sin((phase + 21.2f) * drop.life);
        // The wobble is added after the scaling to the camera, so it is in pixels, at most 8 here
        // whatever the screen size.
        rect.width += 8.0f * m * std::sin((phase + 21.3f) * drop.life);
        rect.y -= 2.0f * m * std::cos((phase + 21.4f) * drop.life);
        rect.height += 8.0f * m * std::cos((phase + 21.5f) * drop.life);
        draw(drop, rect, Color(0.55f, 0.55f, 0.6f, 0.25f * f));
    }
}
