#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "framework/gui/BackgroundImage.h"
#include "pet/GameData.h"
#include "states/base/BaseState.h"
#include "states/base/FrontEndFrame.h"

#include <memory>
#include <string>

class Button;
class ImageSprite;
class NDSTextBox;
class PcMenuBar;

// The pet choice: the pet in 3D before a background, a side menu of four
// dog breeds, four cat breeds and a special dog and cat whose skin the
// player put in "download\". Each new choice plays the leave animation,
// swaps the model and plays the entry animation. Confirming the choice asks
// for the name, typed on the keyboard (at most nine characters); the career
// then starts in the house.
class PetChooseState : public BaseState
{
public:
    enum Phase
    {
        kMessage = 0,
        kChoosing = 1,
        kSwitching = 2,
        kEntering = 3,
        kNaming = 4,
    };

    // What the special picture search answers besides a breed.
    enum SpecialSearch
    {
        kSeveralSpecials = -1,
        kNoSpecial = -2,
    };

    static constexpr int kEntryCount = 10;
    static constexpr int kSpecialDogEntry = 4;
    static constexpr int kSpecialCatEntry = 9;
    static constexpr int kSelectInAnimation = 45;
    static constexpr int kSelectPoseAnimation = 46;
    static constexpr int kSelectIdleAnimation = 47;
    static constexpr int kSelectOutAnimation = 48;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kDogChosenSound = 28;
    static constexpr int kCatChosenSound = 29;
    static constexpr int kInfoPosition = 3;
    static constexpr int kPositionCount = 4;
    static constexpr int kMaxNameLength = GameData::kMaxPetNameLength;
    // The model is swapped no sooner than this after a new choice.
    static constexpr float kSwitchSeconds = 1.0f;
    static constexpr float kDefaultAnimationSpeed = 0.5f;
    // The next idle animation comes after 3 to 8 seconds of the pose.
    static constexpr float kIdleSeconds = 3.0f;
    static constexpr float kIdleSpread = 5.0f;
    static constexpr float kAnimationRate = 1.1f;
    static constexpr float kBlinkSeconds = 1.0f;
    // A special picture is a square skin of this size, 24 or 32 bits deep.
    static constexpr int kSpecialPictureSize = 1024;
    static constexpr const char* kScenePath = "<PP>\\PetChoose\\PetChoose.xml";
    static constexpr const char* kBackState = "AvatarCustomizationState";
    static constexpr const char* kHouseState = "MiniGameMenuState";

    // "Positions" of the scene file.
    enum Position
    {
        kNameBoxPosition = 0,
        kNameCursorPosition = 1,
        kNameTextPosition = 2,
        kOkButtonPosition = 3,
    };

    // Where a dog or a cat stands and how fast it moves.
    struct StartValues
    {
        Vector3 position;
        Quaternion orientation;
        float animationSpeed = kDefaultAnimationSpeed;
    };

    PetChooseState();
    ~PetChooseState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    void RenderOverlay() override;
    const char* GetName() const override { return "PetChooseState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The breed of a menu entry: 0-3 the dogs, 4 the dog special, 5-8 the
    // cats, 9 the cat special; an entry outside the menu means breed 1.
    int GetEntryBreed(int entry) const;
    // The entry of breeds 0-3 is the breed, of breeds 4-7 the breed plus one.
    static int GetBreedEntry(int breed);
    // The breed of the one valid special picture of the group (dogs: breeds
    // 0-3, cats 4-7), kSeveralSpecials or kNoSpecial.
    static int FindSpecial(bool dogs);

    int GetPhase() const { return m_phase; }
    bool IsDone() const { return m_done; }
    int GetChosenBreed() const { return m_chosenBreed; }
    int GetLastEntry() const { return m_lastEntry; }
    int GetDogSpecial() const { return m_dogSpecial; }
    int GetCatSpecial() const { return m_catSpecial; }
    float GetSwitchTimer() const { return m_switchTimer; }
    float GetAnimationSpeed() const { return m_animationSpeed; }
    const std::string& GetPetName() const { return m_name; }
    bool IsCursorShown() const { return m_cursorShown; }
    const StartValues& GetDogStart() const { return m_dogStart; }
    const StartValues& GetCatStart() const { return m_catStart; }
    const int* GetPosition(int index) const { return m_positions[index]; }
    PcMenuBar* GetPetMenu() const { return m_petMenu.get(); }
    NDSMessageBox* GetSpecialMessageBox() const { return m_specialBox.get(); }
    Button* GetOkButton() const { return m_okButton.get(); }
    const NDSTextBox& GetTitleText() const { return m_frame->GetTitle(); }
    const NDSTextBox& GetNameText() const { return *m_nameText; }

private:
    void BuildScreen();
    // The pet of the career's breed at its start values, entering.
    void PlacePet();
    void LoadPetAnimations() const;
    void FindSpecials();
    void DescribeEntry(int entry);
    void Select(int entry);
    void StepAnimation(float seconds);
    void SwapModel();
    void UpdateIdle(float seconds);
    void UpdateNameInput(float seconds);
    void BackToChoosing();
    void ConfirmName();
    void SetInfoButtonsEnabled(bool enabled);
    const StartValues& StartFor(int breed) const;

    int m_positions[kPositionCount][2] = {};
    std::unique_ptr<PcMenuBar> m_petMenu;
    BackgroundImage m_background;
    // The several-specials notice; the base's own message box stays unused.
    std::unique_ptr<NDSMessageBox> m_specialBox;
    bool m_done = false;
    int m_phase = kEntering;
    float m_animationSpeed = kDefaultAnimationSpeed;
    float m_idleTimer = 0.0f;
    StartValues m_catStart;
    StartValues m_dogStart;
    int m_chosenBreed = 5;
    float m_switchTimer = kSwitchSeconds;
    int m_dogSpecial = kSeveralSpecials;
    int m_catSpecial = kSeveralSpecials;
    int m_lastEntry = 0;
    std::unique_ptr<NDSTextBox> m_nameText;
    std::unique_ptr<FrontEndFrame> m_frame;
    std::unique_ptr<ImageSprite> m_nameBox;
    std::unique_ptr<ImageSprite> m_nameCursor;
    std::unique_ptr<Button> m_okButton;
    float m_blinkTimer = 0.0f;
    bool m_blinkOn = true;
    bool m_cursorShown = true;
    std::string m_name;
};
