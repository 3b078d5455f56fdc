#pragma once

#include "framework/NDSIntRect.h"
#include "framework/OptionsOverlay.h"
#include "framework/gui/NDSMessageListener.h"

#include <memory>

class Button;
class Gauge;
class NDSTextBox;
class SoundVoice;

// The options overlay of the pause menu: sliders for the music and the
// sound-effect volumes, kept in the career data, and an exit button. It
// sends "ReturnFromOptions" when the player leaves it with the pause key or
// the exit button. A language row is prepared but neither drawn nor acted
// on: the language is chosen on its own screen.
class OptionsState : public OptionsOverlay, public NDSMessageListener
{
public:
    static constexpr int kSliderX = 352;
    static constexpr int kSliderWidth = 256;
    static constexpr int kMusicSliderY = 323;
    static constexpr int kSoundSliderY = 373;
    static constexpr int kSliderHeight = 28;
    // A slider touched within its first value steps silences the channel.
    static constexpr int kSilentBelow = 3;
    // The gauge never shows empty: 2 of 127 at volume 0.
    static constexpr int kGaugeSpan = 125;
    static constexpr int kGaugeMinimum = 2;
    static constexpr int kDogTestSound = 1;
    static constexpr int kCatTestSound = 29;

    OptionsState();
    ~OptionsState() override;
    OptionsState(const OptionsState&) = delete;
    OptionsState& operator=(const OptionsState&) = delete;

    void Update(float seconds) override;
    void Render() override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The volume a slider touched at x gives: 0..127, nothing below 3.
    static int VolumeAt(int x);
    // What a gauge shows for a volume.
    static int GaugeValue(int volume);

    const Gauge& GetMusicGauge() const { return *m_musicGauge; }
    const Gauge& GetSoundGauge() const { return *m_soundGauge; }
    Button* GetExitButton() const { return m_exitButton.get(); }
    const NDSTextBox& GetLanguageText() const { return *m_languageText; }
    SoundVoice* GetTestSound() const { return m_testSound; }

private:
    void HandleStylus();

    NDSIntRect m_musicArea;
    NDSIntRect m_soundArea;
    NDSIntRect m_languageArea;
    std::unique_ptr<Gauge> m_musicGauge;
    std::unique_ptr<Gauge> m_soundGauge;
    std::unique_ptr<Button> m_languageButton;
    std::unique_ptr<NDSTextBox> m_languageText;
    std::unique_ptr<NDSTextBox> m_musicLabel;
    std::unique_ptr<NDSTextBox> m_soundLabel;
    std::unique_ptr<NDSTextBox> m_languageLabel;
    int m_language = 0;
    SoundVoice* m_testSound = nullptr;
    std::unique_ptr<Button> m_exitButton;
};
