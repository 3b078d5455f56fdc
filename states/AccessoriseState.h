#pragma once

#include "framework/gui/BackgroundImage.h"
#include "pet/GameData.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>

class PcMenuBar;
class Sprite;

// The dressing room, reached at the end of a bath. The side menu offers the
// six accessory groups and, on the contest day of a week the pet is entered
// for, the beauty contest. Choosing a group shows two arrows beside the pet
// that step through the owned accessories of that group and "none"; every
// step puts the accessory on at once and writes it into the career.
class AccessoriseState : public BaseState
{
public:
    static constexpr int kGroupCount = kAccessoryGroupCount;
    static constexpr int kContestEntry = kGroupCount;
    static constexpr int kMenuEntryCount = kGroupCount + 1;
    static constexpr int kNoItem = -1;
    static constexpr int kNoGroup = -1;
    static constexpr int kStandAnimation = 2;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kStepBackSound = 2;
    static constexpr int kStepForwardSound = 3;
    static constexpr int kMenuDepth = 4;
    static constexpr int kArrowDepth = 9;
    static constexpr int kArrowFrames = 3;
    static constexpr int kArrowFrameWidth = 16;
    static constexpr int kArrowFrameHeight = 64;
    static constexpr int kArrowUpFrame = 0;
    static constexpr int kArrowHighlightFrame = 1;
    // The scene file's arrow positions lie on the handheld's 256 x 192 grid.
    static constexpr int kGridScale = 4;

    struct ArrowPositions
    {
        int leftX = 0;
        int leftY = 0;
        int rightX = 0;
        int rightY = 0;
    };

    AccessoriseState();
    ~AccessoriseState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "AccessoriseState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    const ArrowPositions& GetArrowPositions(int group) const;
    int GetCurrentGroup() const { return m_currentGroup; }
    // The inventory index shown for the group, kNoItem for none.
    int GetCurrentItem(int group) const;
    bool IsEditing() const { return m_editing; }
    PcMenuBar* GetMenu() const { return m_menu.get(); }
    Sprite* GetLeftArrow() const { return m_leftArrow; }
    Sprite* GetRightArrow() const { return m_rightArrow; }

private:
    void BuildMenu();
    void CreateArrows();
    void FindEquippedItems();
    void StepArrows();
    void StepForward();
    void StepBackward();
    void Equip();
    void ChooseEntry(int entry);

    std::array<ArrowPositions, kGroupCount> m_arrowPositions = {};
    int m_currentGroup = kNoGroup;
    std::array<int, kGroupCount> m_currentItem = {kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem};
    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_menu;
    bool m_editing = false;
    // Kept by the scene's sprite table, which deletes them.
    Sprite* m_leftArrow = nullptr;
    Sprite* m_rightArrow = nullptr;
};
