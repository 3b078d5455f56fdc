#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "graphics/RenderObject.h"
#include "platform/rw/RwBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Serializer;

// Debug geometry and labels collected during a frame and drawn once after
// the scene: lines, triangles, shaded boxes, circles, discs, crosses and
// texts anchored in 3D. Everything is filed under the category selected last;
// a category switched off (on its parameter page) queues nothing.
// Colours are packed 0xAARRGGBB; -1 is opaque white.
class DebugDisplay : public Singleton<DebugDisplay>, public RenderObject
{
public:
    static constexpr float kCrossLength = 0.4f;
    static constexpr int kRingSegments = 40;
    static constexpr float kRingStep = 0.15707962f;

    struct Text
    {
        Vector3 position;
        std::string text;
        ::Color colour;
    };

    DebugDisplay() = default;
    ~DebugDisplay() override = default;

    // Makes the category map (empty).
    bool Init();
    // Drops everything queued and the category map.
    bool Exit();

    // Selects the category of the following Add calls and returns whether it
    // is on. Null is "always on"; a new name is entered switched off. Before
    // Init (no map) every named category is off and nothing is remembered.
    bool SetCategory(const char* name);
    // Takes effect at the next SetCategory.
    void SetCategoryEnabled(const char* name, bool enabled);
    bool IsCategoryEnabled(const char* name) const;

    void AddLine(const Vector3& a, const Vector3& b, RwUInt32 colour);
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, RwUInt32 colour);
    // Faces shaded from 60 % to 93 % of the colour so the box reads as solid.
    void AddBox(const Vector3& centre, const Vector3& size, RwUInt32 colour, const Quaternion& orientation);
    void AddCross(const Vector3& centre, RwUInt32 colour);
    // In the orientation's x-z plane.
    void AddCircle(const Vector3& centre, float radius, RwUInt32 colour, const Quaternion& orientation);
    void AddDisc(const Vector3& centre, float radius, RwUInt32 colour, const Quaternion& orientation);
    void AddText(const Vector3& position, const char* text, RwUInt32 colour);

    // Draws what was queued (the current camera must be in its update).
    void Render() override;
    // Forgets what was queued: called once per frame.
    void Update(float seconds = 0.0f) override;
    void Serialize(Serializer& serializer, const char* name) override;

    void SetZTest(bool on) { m_zTest = on; }
    bool GetZTest() const { return m_zTest; }
    const std::vector<RwIm3DVertex>& GetLineVertices() const { return m_lines; }
    const std::vector<RwIm3DVertex>& GetTriangleVertices() const { return m_triangles; }
    const std::vector<Text>& GetTexts() const { return m_texts; }
    const std::map<std::string, bool>* GetCategories() const { return m_categories.get(); }

private:
    void Queue(std::vector<RwIm3DVertex>& list, const Vector3& point, RwUInt32 colour);
    // The ring's points i = 0..40 around the centre.
    static std::vector<Vector3> RingPoints(const Vector3& centre, float radius, const Quaternion& orientation);
    void RenderTexts();

    bool m_renderLightingOverlay = false;
    std::vector<RwIm3DVertex> m_lines;
    std::vector<RwIm3DVertex> m_triangles;
    std::vector<Text> m_texts;
    bool m_zTest = false;
    bool m_currentOn = false;
    std::unique_ptr<std::map<std::string, bool>> m_categories;
};
