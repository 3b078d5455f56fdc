/*
 * Scrolls a stack of picture strips with a damped spring and converts between screen points and
 * the world for a fixed camera. LoadLayers fills m_layers in file order, which is also the drawing
 * order: the last layer is the front one and the rest form the back. UpdateScroll moves the shared
 * m_scrollPos toward a target and gives each layer its offset from it.
 */
#include "states/base/ParallaxView.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/NDSUtil.h"
#include "framework/gui/ParallaxLayer.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBackDepth = 8192;

int ToScreen(float value)
{
    // Converting a float outside int's range is undefined, so the value is held within a billion
    // either way and a NaN or infinity becomes 0. The cast cuts toward zero: 99.7 gives 99.
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9f, 1e9f)) : 0;
}
}

ParallaxView::ParallaxView() = default;

ParallaxView::~ParallaxView()
{
    Release();
}

float ParallaxView::PlaneScale()
{
    // Half the view's height in world units on the plane z = 0, divided by the pixels it covers,
    // gives world units per pixel.
    return TanDeg(kHalfAngle) * kPlaneDistance / static_cast<float>(kCentreY);
}

void ParallaxView::WorldToScreen(int out[2], float x, float y, float z)
{
    const float perUnit = TanDeg(kHalfAngle) * (z + kPlaneDistance) / static_cast<float>(kCentreY);
    // Zero means a point in the camera's own plane, z = -kPlaneDistance: it has no projection, and
    // the division below would fail, so the screen centre is returned.
    if (perUnit == 0.0f)
    {
        out[0] = kCentreX;
        out[1] = kCentreY;
        return;
    }
    const float s = 1.0f / perUnit;
    out[0] = ToScreen(x * s + static_cast<float>(kCentreX));
    out[1] = ToScreen(static_cast<float>(kCentreY) - y * s);
}

Vector3 ParallaxView::ScreenToWorld(int sx, int sy, bool centred)
{
    const float k = PlaneScale();
    if (centred)
        return Vector3(k * static_cast<float>(sx - kCentreX), k * static_cast<float>(kCentreY - sy), 0.0f);
    // Uncentred input is treated as a distance: it is scaled, and y flipped, without taking off
    // the centre.
    return Vector3(k * static_cast<float>(sx), -k * static_cast<float>(sy), 0.0f);
}

void ParallaxView::LoadLayers(const XmlNode* layers)
{
    Release();
    if (layers == nullptr)
        return;
    int count = layers->GetChildCount();
    if (count > kMaxLayers)
    {
        DebugError("ParallaxView::LoadLayers: %d layers, only the first %d are read\n", count, kMaxLayers);
        count = kMaxLayers;
    }
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& node = *layers->GetChild(i);
        auto layer = std::make_unique<ParallaxLayer>();
        // The pictures keep their own alpha; "transparent" asks for nothing more.
        if (!layer->Load(node.GetAttribute("texture").c_str()))
            DebugError("ParallaxView::LoadLayers: the picture '%s' of layer %d could not be loaded\n",
                       node.GetAttribute("texture").c_str(), i);
        layer->y = SceneXml::ReadInt(node, "y");
        layer->depth = SceneXml::ReadInt(node, "z", kBackDepth);
        layer->scrollSpeed = SceneXml::ReadFloat(node, "scrollSpeed", 1.0f);
        // The strip is drawn in sub-units from its top, and its offset is the
        // course position times its speed: both must stay numbers.
        const int top = std::clamp(layer->y, -kMaxLayerTop, kMaxLayerTop);
        const float speed = std::clamp(layer->scrollSpeed, -kMaxScrollSpeed, kMaxScrollSpeed);
        if (top != layer->y || speed != layer->scrollSpeed)
        {
            DebugError("ParallaxView::LoadLayers: layer %d (y %d, scrollSpeed %g) lies beyond any screen; it is cut "
                       "to y %d, scrollSpeed %g\n",
                       i, layer->y, static_cast<double>(layer->scrollSpeed), top, static_cast<double>(speed));
            layer->y = top;
            layer->scrollSpeed = speed;
        }
        m_layers.push_back(std::move(layer));
    }
}

void ParallaxView::Release()
{
    for (std::unique_ptr<ParallaxLayer>& layer : m_layers)
        layer->Release();
    m_layers.clear();
}

float ParallaxView::UpdateScroll(float seconds, float target)
{
    const float diff = target - m_scrollPos;
    if (diff == 0.0f)
        return 0.0f;
    // The damping term works on the change of the distance, so the first
    // step toward a new target pulls back before the spring follows.
    m_scrollPos += (m_lastDiff - diff) * kDamping + diff * kStiffness * seconds;
    m_lastDiff = diff;
    // Offsets come from the absolute position, so no error builds up: at position 200 a speed of
    // 0.5 gives 100.
    for (std::unique_ptr<ParallaxLayer>& layer : m_layers)
        layer->SetOffset(m_scrollPos * layer->scrollSpeed);
    return target - m_scrollPos;
}

void ParallaxView::RenderBackLayers()
{
    // Written as i + 1 < size because size() - 1 would wrap on an empty list. A single layer
    // counts as the front and is not drawn here.
    for (size_t i = 0; i + 1 < m_layers.size(); ++i)
        m_layers[i]->Render();
}

void ParallaxView::RenderFrontLayer()
{
    if (!m_layers.empty())
        m_layers.back()->Render();
}
