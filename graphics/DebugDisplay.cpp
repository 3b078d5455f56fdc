/*
 * Queues coloured world-space lines, triangles and labels, draws them together and then throws
 * them away. SetCategory stores its answer in m_currentOn, which the Add calls test, so nothing is
 * queued until a category that is on has been selected. Larger shapes are broken down into AddLine
 * and AddTriangle calls. Render leaves the queues filled; Update or Exit empties them, so Update
 * has to come after Render in a frame.
 */
#include "graphics/DebugDisplay.h"

#include "core/Matrix3.h"
#include "core/Serializer.h"
#include "graphics/Camera.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"

#include <cmath>

namespace
{
// Divided by view depth to give the text scale: a label at depth 10 is drawn at scale 1, at depth
// 20 at half that.
constexpr float kLabelScale = 10.0f;
constexpr double kFaceShadeStep = 0.4;
constexpr double kFaceShadeBase = 0.6;
constexpr int kFaces = 6;

// Corners by sign per axis: bit 0 x, then the y and z pattern of the box.
constexpr float kCornerSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Two triangles per face, by corner number.
constexpr int kBoxTriangles[12][3] = {{2, 1, 0}, {3, 2, 0}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                      {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};

RwUInt32 ShadeColour(RwUInt32 colour, int face)
{
    // The cast comes first because integer division would give 0 for each of the six faces. Face 5
    // gives 5/6 * 0.4 + 0.6 = 0.933, so a channel of 200 becomes 186. Alpha is passed through
    // unscaled.
    const double k = static_cast<double>(face) / kFaces * kFaceShadeStep + kFaceShadeBase;
    const auto channel = [&](int shift) {
        return static_cast<RwUInt32>(static_cast<double>((colour >> shift) & 0xFF) * k) << shift;
    };
    return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}
}

bool DebugDisplay::Init()
{
    // A second call replaces the map and so forgets every switch.
    m_categories = std::make_unique<std::map<std::string, bool>>();
    return true;
}

bool DebugDisplay::Exit()
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<RwIm3DVertex>().swap(m_lines);
    std::vector<RwIm3DVertex>().swap(m_triangles);
    std::vector<Text>().swap(m_texts);
    m_categories.reset();
    return true;
}

bool DebugDisplay::SetCategory(const char* name)
{
    if (name == nullptr)
    {
        m_currentOn = true;
        return true;
    }
    if (m_categories == nullptr)
    {
        m_currentOn = false;
        return false;
    }
    // A new name is entered switched off, so it shows on the parameter page.
    m_currentOn = (*m_categories)[name];
    return m_currentOn;
}

void DebugDisplay::SetCategoryEnabled(const char* name, bool enabled)
{
    if (name != nullptr && m_categories != nullptr)
        (*m_categories)[name] = enabled;
}

bool DebugDisplay::IsCategoryEnabled(const char* name) const
{
    if (name == nullptr || m_categories == nullptr)
        return false;
    // Looks up with find because operator[] would enter an unknown name just by asking.
    const auto found = m_categories->find(name);
    return found != m_categories->end() && found->second;
}

void DebugDisplay::Queue(std::vector<RwIm3DVertex>& list, const Vector3& point, RwUInt32 colour)
{
    // Zeroes the vertex fields that are not assigned below.
    RwIm3DVertex vertex{};
    vertex.objVertex = {point.x, point.y, point.z};
    vertex.color = colour;
    list.push_back(vertex);
}

void DebugDisplay::AddLine(const Vector3& a, const Vector3& b, RwUInt32 colour)
{
    if (!m_currentOn)
        return;
    Queue(m_lines, a, colour);
    Queue(m_lines, b, colour);
}

void DebugDisplay::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, RwUInt32 colour)
{
    if (!m_currentOn)
        return;
    Queue(m_triangles, a, colour);
    Queue(m_triangles, b, colour);
    Queue(m_triangles, c, colour);
}

void DebugDisplay::AddBox(const Vector3& centre, const Vector3& size, RwUInt32 colour, const Quaternion& orientation)
{
    if (!m_currentOn)
        return;
    const Matrix3 rotation = QuaternionToMatrix(orientation);
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // The size is the full edge length, hence the half: a size.x of 2 puts corners at -1 and
        // 1. The offset is rotated before the centre is added, otherwise the box would swing
        // around the world origin.
        const Vector3 local(kCornerSigns[i][0] * size.x * 0.5f, kCornerSigns[i][1] * size.y * 0.5f,
                            kCornerSigns[i][2] * size.z * 0.5f);
        corners[i] = rotation * local + centre;
    }
    for (int triangle = 0; triangle < 12; ++triangle)
    {
        // Rows of the triangle table come in pairs per face: triangles 6 and 7 both give face 3
        // and a factor of 0.8, so no seam shows between the halves.
        const RwUInt32 shaded = ShadeColour(colour, triangle / 2);
        AddTriangle(corners[kBoxTriangles[triangle][0]], corners[kBoxTriangles[triangle][1]],
                    corners[kBoxTriangles[triangle][2]], shaded);
    }
}

void DebugDisplay::AddCross(const Vector3& centre, RwUInt32 colour)
{
    // Each arm reaches 0.2 to either side of the centre. The category test is left to AddLine.
    const float half = kCrossLength * 0.5f;
    AddLine(centre - Vector3(half, 0, 0), centre + Vector3(half, 0, 0), colour);
    AddLine(centre - Vector3(0, half, 0), centre + Vector3(0, half, 0), colour);
    AddLine(centre - Vector3(0, 0, half), centre + Vector3(0, 0, half), colour);
}

std::vector<Vector3> DebugDisplay::RingPoints(const Vector3& centre, float radius, const Quaternion& orientation)
{
    const Matrix3 rotation = QuaternionToMatrix(orientation);
    std::vector<Vector3> points;
    // Runs one past the segment count: 41 points for 40 segments, the last at 40 * 0.15707962, a
    // full turn. That closes the ring and lets callers read points[i + 1] for each segment.
    for (int i = 0; i <= kRingSegments; ++i)
    {
        const float angle = static_cast<float>(i) * kRingStep;
        points.push_back(rotation * Vector3(radius * std::cos(angle), 0.0f, radius * std::sin(angle)) + centre);
    }
    return points;
}

void DebugDisplay::AddCircle(const Vector3& centre, float radius, RwUInt32 colour, const Quaternion& orientation)
{
    if (!m_currentOn)
        return;
    const std::vector<Vector3> points = RingPoints(centre, radius, orientation);
    for (int i = 0; i < kRingSegments; ++i)
        AddLine(points[i], points[i + 1], colour);
}

void DebugDisplay::AddDisc(const Vector3& centre, float radius, RwUInt32 colour, const Quaternion& orientation)
{
    if (!m_currentOn)
        return;
    const std::vector<Vector3> points = RingPoints(centre, radius, orientation);
    // The next point goes before the current one; swapping them would turn the disc's front to the
    // other side.
    for (int i = 0; i < kRingSegments; ++i)
        AddTriangle(centre, points[i + 1], points[i], colour);
}

void DebugDisplay::AddText(const Vector3& position, const char* text, RwUInt32 colour)
{
    if (!m_currentOn || text == nullptr)
        return;
    // Unpacks to red, green, blue, alpha: 0x80FF0000 becomes 255, 0, 0, 128.
    const ::Color label(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                        static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 24));
    // The characters are copied into a string, so the caller's buffer need not last until Render.
    m_texts.push_back({position, text, label});
}

void DebugDisplay::Render()
{
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEGOURAUD});
    // With no texture bound, the vertex colours alone decide what is drawn.
    states.Set(rwRENDERSTATETEXTURERASTER, static_cast<void*>(nullptr));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATESRCBLEND, uintptr_t{rwBLENDSRCALPHA});
    states.Set(rwRENDERSTATEDESTBLEND, uintptr_t{rwBLENDINVSRCALPHA});
    // Depth is not written, so debug geometry cannot hide what is drawn later. The depth test is
    // off unless SetZTest asks for it, which leaves the geometry visible through the scene.
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{m_zTest ? 1u : 0u});
    const auto draw = [](std::vector<RwIm3DVertex>& vertices, RwPrimitiveType primitive) {
        if (vertices.empty())
            return;
        // A null result means the transform failed; rendering and RwIm3DEnd are valid only after
        // one that succeeded.
        if (RwIm3DTransform(vertices.data(), static_cast<RwUInt32>(vertices.size()), nullptr, rwIM3D_VERTEXRGBA) !=
            nullptr)
        {
            RwIm3DRenderPrimitive(primitive);
            RwIm3DEnd();
        }
    };
    // Lines go first, so translucent triangles blend over them.
    draw(m_lines, rwPRIMTYPELINELIST);
    draw(m_triangles, rwPRIMTYPETRILIST);
    RenderTexts();
}

void DebugDisplay::RenderTexts()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (m_texts.empty() || camera == nullptr || camera->GetRwCamera() == nullptr)
        return;
    TextDisplay* display = TextDisplay::Instance();
    // Paired with PopStyle after the loop; a return added in between would leave the debug style
    // pushed.
    display->PushStyle();
    display->SetFont("debug");
    const RwMatrix* view = RwCameraGetViewMatrix(camera->GetRwCamera());
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    for (const Text& label : m_texts)
    {
        TextStyle style = display->GetStyle();
        style.topColour = label.colour;
        style.bottomColour = label.colour;
        style.gradient = false;
        const RwV3d world{label.position.x, label.position.y, label.position.z};
        RwV3d point{};
        // In view space x / z and y / z run from 0 to 1 across the screen. With a 640 by 480
        // camera, the point (2, 1, 4) lands at 320, 120 with a scale of 10 / 4 = 2.5.
        RwV3dTransformPoints(&point, &world, 1, view);
        // Labels at or behind the camera plane have no place on screen.
        if (!(point.z > 0.0f))
            continue;
        style.scaleX = kLabelScale / point.z;
        style.scaleY = kLabelScale / point.z;
        // Set before measuring, so that GetTextWidth is called under this label's own scale. Half
        // the width is then taken off to centre the text.
        display->SetStyle(style);
        const float screenX = point.x / point.z * width;
        const float screenY = point.y / point.z * height;
        display->PrintAt(label.text.c_str(), screenX - display->GetTextWidth(label.text.c_str()) * 0.5f, screenY);
    }
    display->PopStyle();
}

void DebugDisplay::Update(float /*seconds*/)
{
    std::vector<Text>().swap(m_texts);
    std::vector<RwIm3DVertex>().swap(m_lines);
    std::vector<RwIm3DVertex>().swap(m_triangles);
}

void DebugDisplay::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Debug Display", name);
    serializer.Bool("z-test", &m_zTest);
    if (m_categories != nullptr)
    {
        // Bound by reference, so the serializer gets the address of the switch inside the map and
        // can change it. Names come in the map's sorted order, and just those entered so far.
        for (auto& [category, enabled] : *m_categories)
            serializer.Bool(category.c_str(), &enabled);
    }
    serializer.Bool("renderLightingOverlay", &m_renderLightingOverlay);
    serializer.EndSection();
}
