/*
 * Sets up a side-view game and offers the steps its per-frame code is built from. InitState reads
 * the layer file into the view, PlacePet fixes the pet's start and the screen column it is held
 * at, and FollowPet then turns the pet's world position into a scroll target for the layers and
 * the camera. UpdateState and RenderOverlay only pass on to the base class, so moving, scrolling
 * and drawing happen only where UpdatePet, FollowPet and the render methods are called. ExitState
 * releases the layers.
 */
#include "states/base/ParallaxState.h"

#include "core/Debug.h"
#include "core/XmlParser.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSSoundEngine.h"
#include "framework/text/NDSTextManager.h"
#include "framework/gui/Button.h"
#include "pet/Pet.h"
#include "states/base/ArenaResult.h"
#include "states/base/InfoBox.h"

#include <algorithm>
#include <cmath>

ParallaxState::ParallaxState(const char* layerFile) : m_layerFile(layerFile != nullptr ? layerFile : "")
{
}

ParallaxState::~ParallaxState() = default;

void ParallaxState::InitState()
{
    BaseState::InitState();
    SetBackState(kDefaultBackState);
    XmlParser parser;
    std::unique_ptr<XmlNode> root = parser.Open(m_layerFile.c_str());
    // Done before the file is checked, so the button is enabled even when the layers cannot be
    // read.
    GetInfoBox()->GetOkButton()->SetEnabled(true);
    if (root == nullptr)
    {
        DebugError("ParallaxState::InitState: the layer file %s cannot be read\n", m_layerFile.c_str());
        return;
    }
    LoadLayers(root->FindChild("Layers"));
}

void ParallaxState::ExitState()
{
    m_view.Release();
    BaseState::ExitState();
}

void ParallaxState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
}

void ParallaxState::RenderOverlay()
{
    BaseState::RenderOverlay();
}

void ParallaxState::LoadLayers(const XmlNode* layers)
{
    m_view.LoadLayers(layers);
}

float ParallaxState::UpdateScroll(float seconds, float target)
{
    return m_view.UpdateScroll(seconds, target);
}

void ParallaxState::FollowPet(float seconds)
{
    const Vector3& position = Pet::Instance()->GetPosition();
    int screen[2];
    ParallaxView::WorldToScreen(screen, position.x, position.y, 0.0f);
    // With the pet at screen x 1200 and held at column 512 the target is 688. The bounds stop the
    // view at both ends of the course; std::clamp needs m_courseLength to be zero or more.
    const float target = std::clamp(static_cast<float>(screen[0] - m_petScreenX), 0.0f,
                                    static_cast<float>(m_courseLength));
    m_view.UpdateScroll(seconds, target);
    // The fraction is cut so the camera moves by whole pixels, and PlaneScale turns them into
    // world units on the plane z = 0.
    NDSCameraManager::Instance()->TranslateCamera(ParallaxView::PlaneScale() * std::trunc(m_view.GetScrollPos()),
                                                  0.0f, 0.0f);
}

void ParallaxState::RenderBackLayers()
{
    m_view.RenderBackLayers();
}

void ParallaxState::RenderFrontLayer()
{
    m_view.RenderFrontLayer();
}

void ParallaxState::RenderPet()
{
    Pet::Instance()->Render();
}

void ParallaxState::UpdatePet(float seconds)
{
    Pet* pet = Pet::Instance();
    pet->UpdateAnimation(seconds);
    pet->ApplyLocatorMotion();
    pet->ApplySideTransform();
}

void ParallaxState::PlacePet(int screenX, int screenY, int courseLength)
{
    m_petScreenX = screenX;
    m_courseLength = courseLength;
    Pet* pet = Pet::Instance();
    pet->Reset();
    const Vector3 point = ParallaxView::ScreenToWorld(screenX, screenY, true);
    pet->SetPosition(point.x, point.y, point.z);
    // Every side-view game shows the pet at one size; its stride follows.
    pet->SetScale(ParallaxView::kPetScale, ParallaxView::kPetScale, ParallaxView::kPetScale);
    pet->SetMotionScale(ParallaxView::kPetScale, ParallaxView::kPetScale, ParallaxView::kPetScale);
    // A quarter turn about the vertical axis: the pet runs to the right.
    const float half = std::sqrt(0.5f);
    // The half angle of 45 degrees has a sine and cosine of sqrt(0.5), hence the two equal parts.
    pet->SetOrientation(Quaternion(half, 0.0f, half, 0.0f));
    pet->SetSideHeight(point.y);
    pet->PlayAnimation(kStandAnimation, true, 0.0f);
    pet->SetEndFlag(true);
    pet->SetHeading(kPetHeading);
}

// Without a result m_resultShown stays false. With one, each call applies it to the career, so
// call this once per run.
void ParallaxState::ShowArenaResult(int place, int arenaLevel)
{
    const std::optional<ArenaResult> result = ArenaResult::ForPlace(place, arenaLevel);
    if (!result)
        return;
    NDSSoundEngine::Instance()->PlaySound(result->sound);
    NDSTextManager* texts = NDSTextManager::Instance();
    const std::string title = texts->GetText(ArenaResult::kTitleKey);
    const std::string body = result->bodyArgument ? texts->FormatText(result->bodyKey.c_str(), *result->bodyArgument)
                                                  : texts->GetText(result->bodyKey.c_str());
    ShowInfoBox(title.c_str(), body.c_str(), GetBackState(), kResultBoxPosition, true);
    result->ApplyToCareer();
    m_resultShown = true;
}
