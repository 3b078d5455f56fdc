/*
 * Turns a touch on either slider row into a volume, stores it in the career data and sets the
 * gauge to match. Update does this through HandleStylus for as long as the touch lasts, with
 * VolumeAt giving the volume and GaugeValue the length shown. Leaving is only announced by a
 * message; the overlay does not close itself. A constant at file level hands the pause menu the
 * functions that create the overlay and read the effects volume.
 */
#include "states/OptionsState.h"

#include "app/input/Input.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/PauseMenu.h"
#include "framework/gui/Button.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "pet/GameData.h"

#include <algorithm>
#include <string>

namespace
{
constexpr const char* kGaugePath = "<PP>\\Options\\gauge.tga";
constexpr const char* kLanguageButtonPath = "<PP>\\Options\\button.tga";
constexpr const char* kExitButtonPath = "<PP>\\HUD\\exitButton.tga";
constexpr int kGaugeWidth = 256;
constexpr int kGaugeHeight = 32;
constexpr int kMusicGaugeY = 321;
constexpr int kSoundGaugeY = 371;
constexpr int kLanguageX = 432;
constexpr int kLanguageY = 423;
constexpr int kLanguageWidth = 128;
constexpr int kLanguageHeight = 32;
constexpr int kLanguageButtonY = 421;
constexpr int kLanguageButtonFrameWidth = 64;
constexpr float kLanguageTextScale = 0.65f;
constexpr int kLabelX = 616;
constexpr int kLabelWidth = 256;
constexpr int kExitX = 992;
constexpr int kExitY = 742;
constexpr int kOptionsExitAnchor = 32;
constexpr int kOptionsGerman = 0;

bool InArea(const NDSIntRect& area, int x, int y)
{
    // Both edges count. The right one matters to the sliders: x 608 gives volume 127, while 607
    // gives only 126.
    return x >= area.x && x <= area.x + area.w && y >= area.y && y <= area.y + area.h;
}

std::unique_ptr<Gauge> MakeGauge(int y)
{
    auto* sprite = new ImageSprite(NDSImage::Create(kGaugePath), NDSIntRect(0, 0, kGaugeWidth, 2 * kGaugeHeight), 2,
                                   kGaugeWidth, kGaugeHeight);
    sprite->owns = true;
    sprite->x = OptionsState::kSliderX;
    sprite->y = y;
    return std::make_unique<Gauge>(sprite);
}

// The overlay outlives language changes: a label is set again whenever the
// text table now gives its key another text.
void ShowLabel(NDSTextBox& label, const char* key)
{
    const std::string text = NDSTextManager::Instance()->FormatText(key);
    // Render comes here every frame, so the text is set only when it differs.
    if (label.GetText() != text)
        label.SetText(text.c_str());
}

std::unique_ptr<NDSTextBox> MakeLabel(int y, const char* key)
{
    auto label = std::make_unique<NDSTextBox>(kLabelWidth, OptionsState::kSliderHeight);
    label->SetOrigin(kLabelX, y);
    ShowLabel(*label, key);
    return label;
}

// The pause menu makes the overlay once, before any pet is chosen or
// loaded: the voice is looked up for the career's pet when it is needed.
SoundVoice* TestSound(const GameData& career)
{
    return NDSSoundEngine::Instance()->GetSound(career.IsDog() ? OptionsState::kDogTestSound
                                                               : OptionsState::kCatTestSound);
}

std::unique_ptr<OptionsOverlay> CreateOptions()
{
    return std::make_unique<OptionsState>();
}

int CareerSfxVolume()
{
    return GameData::Instance()->GetSfxVolume();
}

// The hooks are set as part of static initialisation; the comma expression gives the constant its
// value after the call.
const bool kPauseMenuHooksSet = (PauseMenu::SetHooks(PauseMenu::Hooks{&CreateOptions, &CareerSfxVolume}), true);
}

OptionsState::OptionsState()
    : m_musicArea(kSliderX, kMusicSliderY, kSliderWidth, kSliderHeight),
      m_soundArea(kSliderX, kSoundSliderY, kSliderWidth, kSliderHeight),
      m_languageArea(kLanguageX, kLanguageY, kLanguageWidth, kLanguageHeight)
{
    const GameData* career = GameData::Instance();
    m_language = career->GetLanguage();

    m_musicGauge = MakeGauge(kMusicGaugeY);
    m_soundGauge = MakeGauge(kSoundGaugeY);

    auto* languageSprite = new ImageSprite(NDSImage::Create(kLanguageButtonPath),
                                           NDSIntRect(0, 0, 2 * kLanguageButtonFrameWidth, kLanguageHeight), 2,
                                           kLanguageButtonFrameWidth, kLanguageHeight);
    languageSprite->owns = true;
    languageSprite->x = kSliderX;
    languageSprite->y = kLanguageButtonY;
    m_languageButton = std::make_unique<Button>(languageSprite, 2);
    m_languageButton->SetOwnsSprite(true);
    m_languageButton->RegisterListener(this);

    m_languageText = std::make_unique<NDSTextBox>(kLanguageWidth, kLanguageHeight);
    m_languageText->SetOrigin(kLanguageX, kLanguageY);
    m_languageText->SetScale(kLanguageTextScale, kLanguageTextScale);
    m_languageText->SetText(
        NDSTextManager::Instance()->FormatText(m_language == kOptionsGerman ? "german" : "english").c_str());
    m_musicLabel = MakeLabel(kMusicSliderY, "music");
    m_soundLabel = MakeLabel(kSoundSliderY, "sound");
    m_languageLabel = MakeLabel(kLanguageY, "OptionsLanguage");

    m_musicGauge->value = career->GetMusicVolume();
    m_soundGauge->value = career->GetSfxVolume();
    m_testSound = TestSound(*career);

    Texture* exitPicture = TextureManager::Instance()->GetTexture(kExitButtonPath, nullptr, false);
    m_exitButton = std::make_unique<Button>(exitPicture, 2);
    if (Sprite* sprite = m_exitButton->GetSprite())
    {
        sprite->SetAnchor(kOptionsExitAnchor, kOptionsExitAnchor, -1);
        sprite->x = kExitX;
        sprite->y = kExitY;
    }
    m_exitButton->RegisterListener(this);
}

OptionsState::~OptionsState() = default;

// Scales the distance from the slider's left edge to the volume range in whole numbers, dropping
// the fraction, and clamps it so that an x beyond either end gives that end's volume. At x 480 the
// distance is 128, and 128 * 127 / 256 gives 63.
int OptionsState::VolumeAt(int x)
{
    const int volume = std::clamp((x - kSliderX) * Gauge::kFull / kSliderWidth, 0, Gauge::kFull);
    // At x 358 the scaling gives 6 * 127 / 256 = 2, which becomes 0; x 359 gives 3, the lowest
    // volume that is not silence.
    return volume < kSilentBelow ? 0 : volume;
}

int OptionsState::GaugeValue(int volume)
{
    // Volume 0 shows 2, volume 63 shows 63 * 125 / 127 + 2 = 64, and volume 127 shows 127, so the
    // full end is still reached. Multiplying first matters, since dividing first would give 0 for
    // every volume below full.
    return volume * kGaugeSpan / Gauge::kFull + kGaugeMinimum;
}

// The position is tested afresh each frame, so a drag that leaves a row stops changing its volume,
// and one that enters the other row starts changing that one.
void OptionsState::HandleStylus()
{
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    if (!Input::IsDown(NDSInputMapperPW::kTouching))
        return;
    GameData* career = GameData::Instance();
    if (InArea(m_musicArea, x, y))
    {
        const int volume = VolumeAt(x);
        career->SetMusicVolume(volume);
        m_musicGauge->value = GaugeValue(volume);
    }
    else if (InArea(m_soundArea, x, y))
    {
        const int volume = VolumeAt(x);
        // A stylus held still gives the same volume again, and this test keeps the sound from
        // starting over each time it ends. During a drag the volume does change, but a voice still
        // playing is left to finish.
        if (volume != career->GetSfxVolume())
        {
            career->SetSfxVolume(volume);
            // The voice is looked up again because the career's pet may have changed since the
            // constructor ran. Without a voice the volume is still stored, just with nothing to
            // hear.
            m_testSound = TestSound(*career);
            if (m_testSound != nullptr && !m_testSound->IsPlaying())
                m_testSound->Play();
        }
        m_soundGauge->value = GaugeValue(volume);
    }
    // The language row answers nothing.
}

void OptionsState::Update(float seconds)
{
    // The pause key comes before everything else in the frame: once the message is sent, no touch
    // is applied and the exit button is not updated.
    if (Input::WasPressed(NDSInputMapperPW::kPause))
    {
        Send("ReturnFromOptions", 0);
        return;
    }
    HandleStylus();
    m_exitButton->Update(seconds);
}

void OptionsState::Render()
{
    ShowLabel(*m_musicLabel, "music");
    ShowLabel(*m_soundLabel, "sound");
    m_musicGauge->Render();
    m_musicLabel->Render();
    m_soundGauge->Render();
    m_soundLabel->Render();
    m_exitButton->Render();
}

bool OptionsState::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    // The sender is compared first, so a message from anything but the exit button is ignored
    // before its identifier is looked up.
    if (sender == m_exitButton.get() && messageId == sender->GetMessageId("Clicked"))
        Send("ReturnFromOptions", 0);
    return false;
}
