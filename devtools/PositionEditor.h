#pragma once

#include "app/input/InputListener.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <functional>
#include <memory>

class Camera;
class Color;
class GameElement;
class PositionEditorProxy;
class RenderObject;

// Moves and turns the selected object of a running level with the mouse
// while Ctrl is held. It draws a gizmo at the object (three arrows in move
// mode, three rings in rotate mode), grabs the arrow or ring under the mouse
// and turns mouse movement into a change of the object's position or
// rotation; Ctrl with the right button selects the object under the mouse.
// Objects that cannot be placed themselves are edited through a proxy from
// PositionEditorProxyRegistry.
//
// Keys while Ctrl is held: Q switches between world and object axes, W move
// mode, E rotate mode, R resets the rotation. S, with or without Ctrl, sends
// the edited object the message kSKeyMessage.
class PositionEditor : public Object, public InputListener
{
public:
    enum Mode
    {
        kMoveMode = 1,
        kRotateMode = 2,
    };
    // Handle indices: the arrow or ring of that axis.
    static constexpr int kHandleX = 0;
    static constexpr int kHandleY = 1;
    static constexpr int kHandleZ = 2;
    static constexpr int kNoHandle = -1;
    static constexpr int kHandleCount = 3;

    // The engine message the edited object gets when S is pressed.
    static constexpr int kSKeyMessage = 258;
    static constexpr float kDefaultMoveSpeed = 6.0f;
    static constexpr float kDefaultRotateSpeed = 1.2f;
    // Gizmo sizes per unit of camera distance, so the gizmo keeps its size
    // on screen.
    static constexpr float kArrowSize = 0.3f;
    static constexpr float kRingSize = 0.2f;
    // How near (in screen fractions) the mouse must be to grab a handle.
    static constexpr float kArrowHitDistance = 0.02f;
    static constexpr float kRingHitDistance = 0.01f;
    static constexpr int kRingSegments = 100;
    static constexpr float kRingStep = 0.06283185f;
    // Brightness of a handle's own colour channel; the others are 0 for
    // world axes and kObjectAxesTint for the object's own.
    static constexpr float kHandleIntensity = 0.7f;
    static constexpr float kHighlightIntensity = 1.0f;
    static constexpr float kObjectAxesTint = 0.5f;
    static constexpr float kConeLengthPerArrow = 0.2f;
    static constexpr float kConeAngle = 0.26179937f;

    // Finds the index-th nearest game element near a ray (0 the nearest);
    // installed by the level state, which owns the elements.
    using RayPicker = std::function<GameElement*(const Vector3& origin, const Vector3& direction, int n)>;

    // Joins the input controller's listeners.
    PositionEditor();
    ~PositionEditor() override;
    PositionEditor(const PositionEditor&) = delete;
    PositionEditor& operator=(const PositionEditor&) = delete;

    void Serialize(Serializer& serializer, const char* section) override;

    // The object to edit from now on; the same object again changes nothing.
    void SetTarget(Object* target);
    void Update(float seconds);
    // The proxy, then the gizmo of the current mode at the edited object.
    void Render();
    bool OnInput(float seconds) override;

    // Without a picker (no level running) the right-button pick finds nothing.
    static void SetRayPicker(RayPicker picker);
    static bool HasRayPicker();

    // The ray through a pixel of the current camera: from the camera
    // position, through the view window.
    static bool PixelRay(float x, float y, Vector3& origin, Vector3& direction);
    // The handle under a point of the screen (fractions 0..1 of the current
    // camera from its top left) in the current mode; of several, X wins over
    // Y and Y over Z. kNoHandle when none or without an edited object.
    int FindHandle(float screenX, float screenY) const;
    bool IsOverHandle(int handle, float screenX, float screenY) const;
    // The rotation a handle is drawn with: its axis' turn, then the
    // object's rotation when the object's own axes are used.
    Quaternion HandleRotation(int handle) const;
    // The axis a handle moves along or turns about, in the world.
    Vector3 HandleAxis(int handle) const;
    // The colour a handle is drawn in with the given highlight.
    Color HandleColour(int handle, bool highlighted) const;

    Object* GetTarget() const { return m_target; }
    RenderObject* GetEditedObject() const { return m_edited; }
    bool OwnsProxy() const { return m_ownsProxy; }
    int GetMode() const { return m_mode; }
    int GetSelectedHandle() const { return m_selectedHandle; }
    bool IsDragging() const { return m_dragging; }
    bool UsesWorldAxes() const { return m_worldAxes; }

    bool moveXAxis = true;
    bool moveYAxis = true;
    bool moveZAxis = true;
    float moveSpeed = kDefaultMoveSpeed;
    float rotateSpeed = kDefaultRotateSpeed;

private:
    void DropProxy();
    // The mouse position as fractions of the current camera.
    static bool MouseOnScreen(float& screenX, float& screenY);
    void HandleKeys();
    void Pick();
    void GrabHandle();
    void Rotate(float seconds, float dx, float dy);
    Vector3 Move(float seconds, float dx, float dy) const;
    float GizmoScale() const;
    void RenderArrows(float length);
    void RenderRings(float radius);

    Object* m_target = nullptr;
    RenderObject* m_edited = nullptr;
    // Set when m_edited is a proxy made here.
    std::unique_ptr<PositionEditorProxy> m_proxy;
    bool m_ownsProxy = false;
    int m_mode = kMoveMode;
    int m_selectedHandle = kNoHandle;
    bool m_dragging = false;
    bool m_worldAxes = true;
    float m_arrowSize = kArrowSize;
    float m_ringSize = kRingSize;
};
