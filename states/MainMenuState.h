#pragma once

#include "states/base/IsoState.h"

#include <array>
#include <string>

class SoundVoice;

// The courtyard in front of the house, the hub of the game. The player
// walks the avatar over the tile map; standing on a marked area names the
// destination in the info box, and its OK enters the house, a walk, a
// mini-game or the course editor.
class MainMenuState : public IsoState
{
public:
    static constexpr int kWalkCount = 4;
    static constexpr int kCellCount = 12;
    static constexpr int kFirstDestination = 2;
    static constexpr int kLastDestination = 11;
    static constexpr int kFirstWalkCell = 2;
    static constexpr int kLastWalkCell = 5;
    // Walk starts are written in quarter units.
    static constexpr int kWalkStartScale = 4;
    static constexpr int kAmbientSound = 20;
    static constexpr int kAmbientSoundVolume = 64;
    static constexpr int kStandAnimation = 0;
    static constexpr int kFacingHouse = 4;
    static constexpr int kTitlePosition = 1;
    static constexpr int kUnlockPosition = 2;

    struct WalkStart
    {
        int avatarX = 0;
        int avatarY = 0;
        int petX = 0;
        int petY = 0;
    };

    MainMenuState();
    ~MainMenuState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "MainMenuState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The isometric base's cell hook: names the destination of the cell the
    // avatar stands on in the info box, its OK enabled unless the
    // destination is locked.
    void ShowCellInfo(int code) override;
    // Codes above the last destination are plain ground here.
    int GetAvatarCell() const override;

    // Enters the destination under the avatar.
    void EnterCell();
    // The state a cell code leads to; "" for none.
    const std::string& GetCellState(int code) const;
    const WalkStart& GetWalkStart(int walk) const { return m_walkStarts[static_cast<size_t>(walk)]; }

private:
    void BuildCellTable();
    void StopAmbience();

    std::array<WalkStart, kWalkCount> m_walkStarts{};
    std::array<std::string, kCellCount> m_cells;
    SoundVoice* m_ambientVoice = nullptr;
};
