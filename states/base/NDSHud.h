#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>

class BaseState;
class Gauge;
class ImageSprite;
class NDSTextBox;
class SoundVoice;
struct NDSImage;

// The command gauge of the training games: the player starts a command,
// holds the stylus to charge the gauge and lets go; the level reached decides
// whether the pet obeys (80), obeys perfectly (the pet's perfect level) or
// refuses. The pet's rules and the owning state's emotion panel are told, and the
// gauge sends "CommandPassed" or "CommandFailed" with the command. Laid out
// from "<PP>\HUD\AuthorityHud.xml".
class NDSHud : public NDSMessageServer
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\AuthorityHud.xml";
    static constexpr int kPositionCount = 4;
    static constexpr int kPassLevel = 80;
    // A release below this is no command at all.
    static constexpr int kMinimumLevel = 5;
    static constexpr float kMaxChargeTime = 10.0f;
    static constexpr int kChargeSound = 40;
    static constexpr int kObeyedSound = 3;
    static constexpr int kPerfectSound = 41;
    static constexpr int kRefusedSound = 2;

    enum Command
    {
        kGo = 0,
        kJump = 1,
        kCome = 2,
        kFetch = 3,
        kTunnel = 4,
        kPole = 5,
        kNone = 7,
    };

    enum FadeState
    {
        kShown = 0,
        kHidden = 1,
        kFadingIn = 2,
        kFadingOut = 3,
    };

    enum Position
    {
        kBackground = 0,
        kGauge = 1,
        kIcon = 2,
        kText = 3,
    };

    // The icon's faces.
    enum IconFrame
    {
        kIconNeutral = 0,
        kIconObeyed = 1,
        kIconPerfect = 2,
    };

    // owner (or null): the state whose emotion panel shows how the pet takes
    // each command; depthOffset is added to every placement's depth.
    NDSHud(BaseState* owner, int depthOffset);
    ~NDSHud() override;

    // Fades in for a new command that trains the ability (-1: none).
    void BeginCommand(int command, int ability);
    // charging: the stylus is held; released: it was let go this frame.
    void Update(float seconds, bool charging, bool released, int distance);
    void Render();
    // Passed at the pass level or above.
    bool EvaluateCommand(int distance);

    void Hide();
    void Show();
    bool IsVisible() const { return m_fadeState == kShown; }
    bool IsHidden() const { return m_fadeState == kHidden; }
    bool HitTest(int x, int y) const;
    void SetIconFrame(int frame);
    void ClearText();
    void ReloadLayout();

    // The command's name from the text tables: empty for none, "Unknown"
    // for a number that names no command.
    static std::string GetCommandText(int command);
    // The gauge's level after charging that long.
    static int LevelForChargeTime(float chargeTime);

    int GetCommand() const { return m_command; }
    int GetFadeState() const { return m_fadeState; }
    float GetGaugeLevel() const { return m_gaugeLevel; }
    float GetChargeTime() const { return m_chargeTime; }
    const NDSPoint3& GetPosition(int index) const;
    Gauge& GetGauge() const { return *m_gauge; }
    const ImageSprite& GetIcon() const { return *m_icon; }
    const ImageSprite& GetBackground() const { return *m_background; }
    const NDSTextBox& GetText() const { return *m_text; }
    bool IsChargeSoundPlaying() const;

    // Games that show something else on the gauge switch the sound off.
    bool chargeSoundEnabled = true;

private:
    void LoadLayout();
    void PlaceParts();
    void StopChargeSound();
    void Fade(float seconds);
    void ShowPetEmotion(int emotion) const;

    NDSPoint3 m_positions[kPositionCount];
    std::unique_ptr<NDSImage> m_barImage;
    std::unique_ptr<ImageSprite> m_background;
    std::unique_ptr<Gauge> m_gauge;
    std::unique_ptr<ImageSprite> m_icon;
    std::unique_ptr<NDSTextBox> m_text;
    int m_fadeState = kShown;
    float m_gaugeLevel = 0.0f;
    float m_chargeTime = 0.0f;
    int m_command = kNone;
    int m_ability = -1;
    SoundVoice* m_chargeSound = nullptr;
    BaseState* m_owner = nullptr;
    int m_textCommand = kNone;
    int m_depthOffset = 0;
};
