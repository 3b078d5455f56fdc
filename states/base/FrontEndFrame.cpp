/*
 * Draws the two bands and the title that frame a front-end screen, and builds its OK button. The
 * lower band and the title are separate calls so that a screen can draw its content between them.
 * The button makers are static and need no frame object; they enter the image and the sprite in
 * the scene's tables.
 */
#include "states/base/FrontEndFrame.h"

#include "framework/NDSImage.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "states/base/SceneDescription.h"

namespace
{
constexpr int kOkFrames = 3;
constexpr int kOkFrameSize = 64;
const NDSIntRect kOkHitRect(0, 0, 52, 53);
}

FrontEndFrame::FrontEndFrame(const char* titleKey, int straplineDepth)
    : m_lowerBand(kStraplinePicture, 0, kLowerY, straplineDepth)
    , m_upperBand(kStraplinePicture, 0, kUpperY, straplineDepth)
    , m_title(std::make_unique<NDSTextBox>(GraphicsManager::kScreenWidth, GraphicsManager::kScreenHeight))
{
    // The text box is as wide as the screen, so centring the text in it centres the title on the
    // screen.
    m_title->horizontalAlignment = kTextAlignCentre;
    m_title->SetOrigin(kTitleX, kTitleY);
    SetTitle(titleKey);
}

void FrontEndFrame::SetTitle(const char* titleKey)
{
    m_title->SetText(NDSTextManager::Instance()->FormatText(titleKey).c_str());
}

FrontEndFrame::~FrontEndFrame() = default;

void FrontEndFrame::RenderLowerBand()
{
    m_lowerBand.Render();
}

void FrontEndFrame::RenderTitle()
{
    m_upperBand.Render();
    m_title->Render();
}

std::unique_ptr<Button> FrontEndFrame::MakeOkButton(SceneDescription& scene, int x, int y,
                                                    NDSMessageListener* listener)
{
    std::unique_ptr<Button> button = MakeOkButton(
        scene, kOkPicture, NDSIntRect(0, 0, kOkFrames * kOkFrameSize, kOkFrameSize), NDSPoint3{x, y, kOkDepth}, listener);
    // This picture draws a shadow below and right of the button, which a
    // click should not hit.
    if (button != nullptr)
        button->SetHitRect(kOkHitRect);
    return button;
}

std::unique_ptr<Button> FrontEndFrame::MakeOkButton(SceneDescription& scene, const char* picture,
                                                    const NDSIntRect& source, const NDSPoint3& at,
                                                    NDSMessageListener* listener)
{
    // A null image or a null sprite below ends without a button, so callers must check the result
    // before they use it.
    NDSImage* image = scene.AddImage(kOkImageName, picture);
    if (image == nullptr)
        return nullptr;
    auto sprite = std::make_unique<ImageSprite>(image, source, kOkFrames, kOkFrameSize, kOkFrameSize);
    sprite->x = at.x;
    sprite->y = at.y;
    sprite->SetDepth(at.z);
    // The sprite is handed over to the scene and the button gets only a plain pointer to it, so
    // the button must not be used after the scene has released its sprites.
    Sprite* kept = scene.AddSprite(kOkSpriteName, std::move(sprite));
    if (kept == nullptr)
        return nullptr;
    auto button = std::make_unique<Button>(kept, kOkFrames);
    button->RegisterListener(listener);
    return button;
}
