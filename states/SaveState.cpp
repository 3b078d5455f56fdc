/*
 * Runs the night as two phases. InitState does the real work at once: it puts the pet to sleep,
 * moves to the next day and starts writing the slot. UpdateState then waits in kSaving until the
 * save is complete and the minimum time is over, when Finish settles the result and switches to
 * kBrightening. The text boxes exist only between InitState and ExitState, so updating and drawing
 * must stay within that span.
 */
#include "states/SaveState.h"

#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/SleepingState.h"
#include "states/base/ButtonHud.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, SaveState)

namespace
{
constexpr int kStatusWidth = 512;
constexpr int kStatusHeight = 128;
constexpr int kStatusX = 560;
constexpr int kStatusY = 576;
constexpr int kResultWidth = 1024;
constexpr int kResultHeight = 256;
constexpr int kResultX = 0;
constexpr int kResultY = 600;
constexpr int kShadeDepth = 0;
}

SaveState::SaveState() = default;

SaveState::~SaveState()
{
    m_background.Release();
}

void SaveState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;

    PetBehaviour::Instance()->Sleep(kNightMinutes);
    LoadSceneXml("<PP>\\Sleeping\\Sleeping.xml");
    m_background.Load("<PP>\\Sleeping\\bed_BKG.tga");

    m_statusText = std::make_unique<NDSTextBox>(kStatusWidth, kStatusHeight);
    m_statusText->SetOrigin(kStatusX, kStatusY);
    m_resultText = std::make_unique<NDSTextBox>(kResultWidth, kResultHeight);
    m_resultText->horizontalAlignment = kTextAlignCentre;
    m_resultText->SetOrigin(kResultX, kResultY);

    SleepingState::PutPetToBed(m_scene);

    GameData* career = GameData::Instance();
    // The day moves on before the write, so that the slot holds the new day.
    career->NextDay();
    m_written = career->Save(career->GetCurrentSlot());
    m_loaded = true;
}

void SaveState::ExitState()
{
    // When the state is left before Finish has run, the save is completed here instead; clearing
    // m_saving keeps FinishSave from being called twice.
    if (m_saving)
    {
        GameData::Instance()->FinishSave();
        m_saving = false;
    }
    m_statusText.reset();
    m_resultText.reset();
    BaseState::ExitState();
}

// Called once, from UpdateState. FinishSave stands left of the && so that it runs even when
// m_written is false; swapping the two would skip it after a failed write.
void SaveState::Finish()
{
    m_saving = false;
    m_statusText->SetText("");
    m_phase = kBrightening;
    // Only a slot that reached the disk counts as saved.
    m_succeeded = GameData::Instance()->FinishSave() && m_written;
    m_resultText->SetText(NDSTextManager::Instance()->FormatText(m_succeeded ? "SaveSucceeded" : "SaveFailed").c_str());
    NDSSoundEngine::Instance()->PlaySound(kResultSound);
}

void SaveState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    if (m_phase == kSaving)
    {
        // A quick save still waits out the three seconds; a slow one lets the timer run below
        // zero.
        m_minimumTime -= seconds;
        if (m_saving)
        {
            // While waiting, ticks 0 to 9 give an even quotient and a blank text, ticks 10 to 19
            // an odd one and the text.
            if (GameData::Instance()->IsSaveComplete() && m_minimumTime <= 0.0f)
                Finish();
            else if ((GetTicks() / kBlinkTicks) % 2 == 1)
                m_statusText->SetText(NDSTextManager::Instance()->FormatText("Saving").c_str());
            else
                m_statusText->SetText("");
        }
    }
    else if (m_dimLevel > 0.0f)
    {
        // Taken per update, not per second: from 16 down to 0 in steps of 0.5 is 32 updates.
        m_dimLevel -= kBrightenStep;
        if (m_dimLevel < 0.0f)
            m_dimLevel = 0.0f;
    }
    Pet::Instance()->UpdateAnimation(seconds);
    SetMusic(kMusicIndoor);
}

void SaveState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    m_statusText->SetFont("sharp16");
    m_statusText->Render();
    m_resultText->SetFont("sharp12");
    m_resultText->Render();
    RenderOverlay();
    // The black starts at an alpha of 16 / 31, about 0.52, and ends at 0.
    GraphicsManager::Instance()->DrawRect(NDSIntRect(0, 0, GraphicsManager::kScreenWidth, GraphicsManager::kScreenHeight),
                                          kShadeDepth,
                                          Color(0.0f, 0.0f, 0.0f, m_dimLevel / kAlphaLevels));
}
