/*
 * Draws one textured square per Render call through RenderWare's immediate 3D mode. Init and the
 * setters only store values. Render takes the current camera's rotation, gives up early if the
 * square is outside the frustum, has ComputeCorners build four world-space vertices, then sets the
 * render states and submits two triangles. The vertices are rebuilt for each draw, so a changed
 * setting shows at the next Render.
 */
#include "graphics/Billboard.h"

#include "core/Matrix3.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"

#include <cmath>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, Billboard)

namespace
{
// Two triangles over the four corners.
RwImVertexIndex kQuadIndices[] = {2, 1, 0, 0, 3, 2};
}

// Puts the drawing settings back to their defaults, so setters belong after it. The console blend
// pair keeps its values.
bool Billboard::Init(Texture* texture, int sourceBlend, int destinationBlend)
{
    m_texture = texture;
    m_sourceBlend = sourceBlend;
    m_destinationBlend = destinationBlend;
    m_depthTest = true;
    m_upright = false;
    m_mipmapped = false;
    m_depthWrite = false;
    m_textureRect = {0.0f, 0.0f, 1.0f, 1.0f};
    m_position = Vector3();
    m_size = 1.0f;
    m_angle = 0.0f;
    m_colour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

void Billboard::SetTextureRect(float uMin, float vMin, float uMax, float vMax)
{
    m_textureRect = {uMin, vMin, uMax, vMax};
}

void Billboard::SetBlend(int sourceBlend, int destinationBlend)
{
    m_sourceBlend = sourceBlend;
    m_destinationBlend = destinationBlend;
}

void Billboard::SetConsoleBlend(bool enable, uint32_t word)
{
    m_consoleBlend = enable;
    m_consoleBlendWord = word;
}

void Billboard::Update(float /*seconds*/)
{
}

void Billboard::ComputeCorners(const Matrix3& cameraRotation, RwIm3DVertex corners[kNumCorners]) const
{
    Matrix3 rotation = cameraRotation;
    // Only the turn about Y is kept. With the other two angles at 0 the square's up axis stays
    // vertical however the camera tilts.
    if (m_upright)
    {
        float y = 0.0f, x = 0.0f, z = 0.0f;
        rotation.ToEulerAnglesYXZ(y, x, z);
        rotation.FromEulerAnglesYXZ(y, 0.0f, 0.0f);
    }
    const Vector3 right = rotation.GetColumn(0);
    const Vector3 up = rotation.GetColumn(1);
    const float c = std::cos(m_angle);
    const float s = std::sin(m_angle);
    // a and b are perpendicular half diagonals, m_size long. With size 2 and angle 0 the corners
    // lie 2 units along right, up, minus right and minus up, and a side is about 2.83 long. An
    // angle of pi/4 turns the sides parallel to right and up.
    const Vector3 a = (right * c + up * s) * m_size;
    const Vector3 b = (up * c - right * s) * m_size;
    const Vector3 points[kNumCorners] = {m_position + a, m_position + b, m_position - a, m_position - b};
    // Same order as points, going round the square, so neighbouring corners differ in just one of
    // u and v.
    const float uv[kNumCorners][2] = {{m_textureRect[0], m_textureRect[1]},
                                      {m_textureRect[2], m_textureRect[1]},
                                      {m_textureRect[2], m_textureRect[3]},
                                      {m_textureRect[0], m_textureRect[3]}};
    const ColorBytes bytes = m_colour.ToRwRGBA();
    const RwUInt32 packed = RwIm2DPackColor(bytes.red, bytes.green, bytes.blue, bytes.alpha);
    for (int i = 0; i < kNumCorners; ++i)
    {
        corners[i] = RwIm3DVertex{};
        corners[i].objVertex = RwV3d{points[i].x, points[i].y, points[i].z};
        corners[i].color = packed;
        corners[i].u = uv[i][0];
        corners[i].v = uv[i][1];
    }
}

void Billboard::Render()
{
    if (m_texture == nullptr)
        return;
    RwGraphics* graphics = RwGraphics::Instance();
    const Matrix3 rotation = *graphics->GetCameraRotation();
    Camera* camera = graphics->GetCamera();
    if (camera != nullptr && camera->GetRwCamera() != nullptr)
    {
        // The corners lie m_size from the centre, so this sphere encloses the square at any angle.
        const RwSphere sphere{{m_position.x, m_position.y, m_position.z}, m_size};
        if (RwCameraFrustumTestSphere(camera->GetRwCamera(), &sphere) == rwSPHEREOUTSIDE)
            return;
    }
    RwIm3DVertex corners[kNumCorners];
    ComputeCorners(rotation, corners);

    RenderStateStack states;
    states.Set(rwRENDERSTATETEXTURERASTER, m_texture->GetRaster());
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    // The four corners share one packed colour, so flat shading loses nothing.
    states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(m_sourceBlend));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(m_destinationBlend));
    states.Set(rwRENDERSTATETEXTUREADDRESS, uintptr_t{rwTEXTUREADDRESSCLAMP});
    states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(m_depthWrite));
    states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(m_depthTest));
    states.Set(rwRENDERSTATETEXTUREFILTER,
               static_cast<uintptr_t>(m_mipmapped ? rwFILTERLINEARMIPLINEAR : rwFILTERLINEAR));
    // The null matrix means the corners are already in world space. RwIm3DEnd may only follow a
    // successful transform, so it is skipped together with the draw on failure.
    if (RwIm3DTransform(corners, kNumCorners, nullptr, rwIM3D_VERTEXUV | rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA) !=
        nullptr)
    {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, kQuadIndices, static_cast<RwInt32>(std::size(kQuadIndices)));
        RwIm3DEnd();
    }
}
