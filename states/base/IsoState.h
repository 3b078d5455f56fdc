#pragma once

#include "states/base/BaseState.h"
#include "states/base/SpriteListEntry.h"
#include "states/base/WalkGrid.h"

#include <memory>
#include <vector>

class ScrollElement;
struct Vector3;

// The base of the top-down play fields (the courtyard and the walks): a tile
// map larger than the screen that scrolls with the avatar, a camera that
// scrolls in step, a walk grid of walkable pixels and special cells, scenery
// drawn again over the models where they walk behind it, and ambient sounds
// at random intervals. The avatar is steered with the direction keys or the
// stylus.
class IsoState : public BaseState
{
public:
    static constexpr int kTileSize = 64;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    static constexpr int kTileMapDepth = 8192;
    static constexpr float kViewFollow = 0.125f;
    static constexpr int kFirstAmbientSound = 55;
    static constexpr int kAmbientSoundCount = 8;
    static constexpr int kAmbientVolume = 64;
    static constexpr float kFirstAmbientDelay = 1.5f;
    static constexpr int kPlainGround = 1;

    IsoState();
    ~IsoState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void LoadScene(const XmlNode* node) override;
    void RenderOverlay() override;
    virtual void ScrollView(float factor);
    // What standing on a special cell (code 2 and above) does; nothing here.
    virtual void ShowCellInfo(int code);

    void CreateTileMap(const char* xmlPath, const char* textureFolder);
    // A file that cannot be opened or is refused leaves no grid: nothing is
    // walkable and every code reads 0.
    void LoadWalkGrid(const char* path);
    void LoadSprites(const char* xmlPath, const char* textureFolder);
    void UpdateView();
    void SetViewPosition(int x, int y);
    void RenderTileMap();
    void MoveAvatar();
    // The avatar's root motion of this frame is kept only where it lands on
    // walkable ground; elsewhere the avatar stays put and stands. Then its
    // animation advances at the walking pace.
    void MoveAvatarOnWalkableGround(float seconds);
    static constexpr float kAvatarAnimationSpeed = 1.2f;
    static constexpr int kAvatarStandAnimation = 0;

    bool IsWalkable(int x, int y) const;
    int GetCellCode(int x, int y) const;
    // The code of the cell under the avatar, as this play field reads it:
    // the base hides the info box on codes 0 and 1 and hands the others to
    // ShowCellInfo.
    virtual int GetAvatarCell() const;
    int GetMapWidth() const;
    int GetMapHeight() const;
    // Through the camera as it stands, to the nearest screen point and onto
    // the ground plane. In the camera's own pose, which every update starts
    // from until the view scrolls it, screen points are map pixels and the
    // two are exact inverses for whole pixels; once scrolled (the rest of the
    // update, the drawing and between frames) they are points of the screen.
    static void WorldToScreen(int out[2], float x, float y, float z);
    static Vector3 ScreenToWorld(int sx, int sy);

    const WalkGrid* GetWalkGrid() const { return m_walkGrid.get(); }
    ScrollElement* GetTileMap() const { return m_tileMap.get(); }
    const std::vector<SpriteListEntry>& GetOverlaySprites() const { return m_sprites; }
    int GetFacing() const { return m_facing; }
    int GetViewX() const { return m_viewX; }
    int GetViewY() const { return m_viewY; }
    int GetLastCell() const { return m_lastCell; }
    float GetAmbientTimer() const { return m_ambientTimer; }

    int avatarX = 0;
    int avatarY = 0;
    int petX = 0;
    int petY = 0;
    int avatarDepth = 0;
    int petDepth = 0;
    bool keepInfoBox = false;
    bool stylusLocked = false;

protected:
    // Moves the view the factor of the way from its centre to the target map
    // point, held on the map, and the camera with it.
    void ScrollViewToward(int targetX, int targetY, float factor);
    // Moves the camera from its own pose by the ground under the view's
    // centre, so that it shows the view the tile map is scrolled to.
    void MoveCameraToView();
    void PlaceModel(Model& model, const XmlNode& node, int* x, int* y);
    void PlayAmbientSound(float seconds);
    void RenderOverlaySprites();

    std::vector<SpriteListEntry> m_sprites;
    std::unique_ptr<ScrollElement> m_tileMap;
    std::unique_ptr<WalkGrid> m_walkGrid;
    int m_facing = 9;
    int m_viewX = 0;
    int m_viewY = 0;
    int m_lastCell = kPlainGround;
    float m_ambientTimer = kFirstAmbientDelay;
};
