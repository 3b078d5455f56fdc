/*
 * Draws a screen-wide window onto a picture that repeats sideways. The scroll offset selects the
 * first texel column, and texture wrapping supplies the columns beyond the picture's right edge.
 * The texture is held from Load until Release, and without one the layer draws nothing.
 */
#include "framework/gui/ParallaxLayer.h"

#include "core/Color.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

#include <cmath>

bool ParallaxLayer::Load(const char* path)
{
    m_texture = TextureManager::Instance()->GetTexture(path, nullptr, false);
    return m_texture != nullptr;
}

void ParallaxLayer::Release()
{
    TextureManager::Instance()->RemoveTexture(m_texture);
    m_texture = nullptr;
}

void ParallaxLayer::SetOffset(float x)
{
    m_offset = x < 0.0f ? 0.0f : x;
}

void ParallaxLayer::Scroll(float dx)
{
    SetOffset(m_offset + dx);
}

int ParallaxLayer::GetStartTexel() const
{
    // A missing texture or raster counts as width 0, which returns before the modulo below could
    // divide by it.
    RwRaster* raster = m_texture != nullptr ? m_texture->GetRaster() : nullptr;
    const int width = raster != nullptr ? RwRasterGetWidth(raster) : 0;
    if (width <= 0)
        return 0;
    // The offset's whole units modulo the width, without an int overflow for
    // far scrolls.
    return static_cast<int>(std::fmod(std::trunc(m_offset), static_cast<float>(width)));
}

void ParallaxLayer::Render()
{
    RwRaster* raster = m_texture != nullptr ? m_texture->GetRaster() : nullptr;
    if (raster == nullptr)
        return;
    const int height = RwRasterGetHeight(raster);
    const int start = GetStartTexel();
    constexpr int kWidth = GraphicsManager::kScreenWidth;
    constexpr int kSub = GraphicsManager::kSubUnits;
    // One texel covers one unit: the texel range is as wide as the screen and as high as the
    // picture. With a width of 512 and an offset of 1300.7 the range starts at 1300 - 2 * 512 =
    // 276.
    const int texels[4][2] = {{start, 0}, {start + kWidth, 0}, {start + kWidth, height}, {start, height}};
    // Corners are in sub-units, so the whole-unit y and sizes are multiplied by kSub, while the
    // texels above are not.
    const int corners[4][2] = {{0, y * kSub}, {kWidth * kSub, y * kSub}, {kWidth * kSub, (y + height) * kSub},
                               {0, (y + height) * kSub}};

    const bool applied = GetImmediate2DStates();
    SetImmediate2DStates(false);
    RenderStateStack states;
    states.Set(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
    states.Set(rwRENDERSTATETEXTURERASTER, raster);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    // The right texel edge, start + kWidth, can lie beyond the picture. Wrapping repeats the
    // picture there, where clamping would smear its last column.
    states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
    states.Set(rwRENDERSTATEZWRITEENABLE, 1);
    states.Set(rwRENDERSTATEZTESTENABLE, 1);
    GraphicsManager::Instance()->DrawTexturedQuad(m_texture, corners, depth, texels, Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetImmediate2DStates(applied);
}
