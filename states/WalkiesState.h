#pragma once

#include "pet/GameData.h"
#include "pet/WalkiesPath.h"
#include "states/base/IsoState.h"

#include <memory>
#include <vector>

class Butterfly;
class NDSHud;
class SoundVoice;
class TextureSprite;

// A walk: the avatar takes the pet on the leash across a scrolling map. The
// pet follows its path but is pulled away by butterflies, cans and the day's
// finds; calling it back with the command gauge while a find pulls it
// collects the find. Signposts, info posts, the contest post, the way back
// and the entrances of the walk's shop and arena are cells of the walk grid.
// The four walks differ only in their name, map folder and cell names.
class WalkiesState : public IsoState, public WalkiesPathHost
{
public:
    static constexpr int kWalkCount = 4;
    static constexpr const char* kMapShortcut = "<map>";
    static constexpr const char* kItemsPicture = "<PP>\\Walkies\\Items.tga";
    static constexpr int kItemSize = 64;
    static constexpr int kItemFrames = 4;
    static constexpr int kShadowAlpha = 16;
    static constexpr float kShadowScale = 2.0f;
    static constexpr int kShadowDepth = 8191;
    // Items below the avatar on the map are drawn in front of the models.
    static constexpr int kFrontItemDepth = 11;
    static constexpr int kBackItemDepth = 8100;
    static constexpr int kItemFootOffset = 16;
    static constexpr float kBobDegreesPerSecond = 164.794921875f;
    static constexpr int kCanSound = 34;
    static constexpr int kDogSniffSound = 35;
    static constexpr int kCatSniffSound = 36;
    static constexpr int kCommandHudOffset = 4;
    // The pet looks for its first target this near the avatar.
    static constexpr int kFirstTargetRadius = 10;
    // How far the view leans toward the pet, and how high it sits.
    static constexpr int kPetLeanX = 600;
    static constexpr int kPetLeanY = 400;
    static constexpr int kViewRaise = 80;
    // The nearest butterfly point counts only inside this squared distance.
    static constexpr long long kButterflyReach = 10000000;
    // Info box heights.
    static constexpr int kHintPosition = 1;
    static constexpr int kMapPiecesToUnlock = 4;
    static constexpr int kFirstCellCode = 2;
    static constexpr int kLastCellCode = 9;

    enum Cell
    {
        kCellLostNotice = 2,
        kCellArenaSign = 3,
        kCellWayBack = 4,
        kCellArena = 5,
        kCellContest = 6,
        kCellInfo = 7,
        kCellShopSign = 8,
        kCellShop = 9,
    };

    // An attraction drawn in the last frame, for the checks of what the
    // player sees.
    struct DrawnItem
    {
        int index = 0;
        int frame = 0;
        int x = 0;
        int y = 0;
        int itemDepth = 0;
        int shadowDepth = 0;
    };

    WalkiesState();
    ~WalkiesState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    void LoadScene(const XmlNode* node) override;
    void ScrollView(float factor) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // Registers "<map>" for this walk's folder and sets the walk index.
    virtual void MapFolder() = 0;
    virtual void MoveAvatar(float seconds);
    // The text key or state name of a cell code on this walk.
    virtual const char* CellName(int code) const = 0;

    // The isometric base's cell hook.
    void ShowCellInfo(int code) override;
    void ActivateCell();
    void HandleCell(int code);
    void CollectFind();

    // WalkiesPathHost.
    int GetCellCode(int x, int y) const override { return IsoState::GetCellCode(x, y); }
    int GetPetAnimation() const override;
    void QueuePetAnimation(int id) override;
    float GetPetHeading() const override;
    void SetPetHeading(float degrees) override;
    bool IsSwitchPending() const override;

    // The shared cell table: walk 0..3, any code.
    static const char* CellNameForWalk(int walk, int code);

    int GetWalkIndex() const { return m_walkIndex; }
    const WalkiesInfo& GetFinds() const { return m_finds; }
    std::vector<WalkiesAttraction>& GetAttractions() { return m_attractions; }
    int GetLostCount() const { return m_lostCount; }
    int GetMapCount() const { return m_mapCount; }
    int GetBonusCount() const { return m_bonusCount; }
    float GetBobAngle() const { return m_bobAngle; }
    WalkiesPath* GetPath() const { return m_path.get(); }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    Butterfly* GetButterfly() const { return m_butterfly.get(); }
    TextureSprite* GetItemSprite() const { return m_itemSprite.get(); }
    TextureSprite* GetShadowSprite() const { return m_shadowSprite.get(); }
    SoundVoice* GetButterflyVoice() const { return m_butterflyVoice; }
    SoundVoice* GetCanVoice() const { return m_canVoice; }
    SoundVoice* GetFindVoice() const { return m_findVoice; }
    const std::vector<DrawnItem>& GetDrawnItems() const { return m_drawnItems; }
    // The butterfly point drawn in the last frame, -1 for none.
    int GetDrawnButterflyPoint() const { return m_drawnButterfly; }

protected:
    // For the walk classes' MapFolder.
    void UseMapFolder(int walk);

private:
    // Both models at the ground points of their map pixels.
    void PlaceCharacters(int avatarMapX, int avatarMapY, int petMapX, int petMapY);
    void UpdatePet(float seconds);
    void RenderShadow(int mapX, int mapY);
    void RenderAttractions();
    void ReadAttractionList(const XmlNode& scene, const char* name, int kind, int* count);
    void ShowCellHint(int code);
    void ShowWalkBox(const std::string& title, const std::string& body, int position);
    void EnterArena();
    void EnterShop();
    void EnterContest();
    void StoreStart() const;
    void CollectLost();
    void CollectBonus();
    void CollectMapPiece();
    SoundVoice* VoiceFor(int kind) const;

    std::unique_ptr<NDSHud> m_commandHud;
    std::unique_ptr<WalkiesPath> m_path;
    std::vector<WalkiesAttraction> m_attractions;
    std::unique_ptr<Butterfly> m_butterfly;
    std::unique_ptr<TextureSprite> m_itemSprite;
    std::unique_ptr<TextureSprite> m_shadowSprite;
    WalkiesInfo m_finds;
    int m_walkIndex = -1;
    SoundVoice* m_butterflyVoice = nullptr;
    SoundVoice* m_canVoice = nullptr;
    SoundVoice* m_findVoice = nullptr;
    int m_lostCount = 0;
    int m_mapCount = 0;
    int m_bonusCount = 0;
    float m_bobAngle = 0.0f;
    std::vector<DrawnItem> m_drawnItems;
    int m_drawnButterfly = -1;
};

class WalkiesState1 final : public WalkiesState
{
public:
    const char* GetName() const override { return "WalkiesState1"; }
    void MapFolder() override { UseMapFolder(0); }
    const char* CellName(int code) const override { return CellNameForWalk(0, code); }
};

class WalkiesState2 final : public WalkiesState
{
public:
    const char* GetName() const override { return "WalkiesState2"; }
    void MapFolder() override { UseMapFolder(1); }
    const char* CellName(int code) const override { return CellNameForWalk(1, code); }
};

class WalkiesState3 final : public WalkiesState
{
public:
    const char* GetName() const override { return "WalkiesState3"; }
    void MapFolder() override { UseMapFolder(2); }
    const char* CellName(int code) const override { return CellNameForWalk(2, code); }
};

class WalkiesState4 final : public WalkiesState
{
public:
    const char* GetName() const override { return "WalkiesState4"; }
    void MapFolder() override { UseMapFolder(3); }
    const char* CellName(int code) const override { return CellNameForWalk(3, code); }
};
