/*
 * Slides a text, a box picture and a button as one panel. m_offset is the distance below the
 * resting place; Update shrinks or grows it according to the state, and PlaceParts then derives
 * the position of each part from it. Open and Close change the state but move nothing until the
 * next Update. The button reacts to the stylus through UpdateWithButton, and listeners reach it
 * through GetButtonServer.
 */
#include "framework/gui/FadeBox.h"

#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"

namespace
{
constexpr int kTextWidth = 512;
constexpr int kTextHeight = 128;
constexpr int kTextDrop = 8;
constexpr int kBoxWidth = 512;
constexpr int kBoxHeight = 52;
constexpr int kBoxAlpha = 16;
constexpr int kButtonSource = 128;
constexpr int kButtonFrames = 3;
constexpr int kButtonFrameSize = 64;
constexpr int kButtonX = 476;
constexpr int kButtonY = -16;
// The whole panel, seen from the button at its right end.
const NDSIntRect kHitRect(-476, 0, 672, 128);
}

FadeBox::FadeBox(int x, int y, const char* text) : m_x(x), m_y(y)
{
    m_text = std::make_unique<NDSTextBox>(kTextWidth, kTextHeight);
    m_text->horizontalAlignment = kTextAlignCentre;
    m_text->verticalAlignment = kTextAlignCentre;
    m_text->SetText(text != nullptr ? text : "");

    Texture* box = TextureManager::Instance()->GetTexture(kBoxPicture, nullptr, false);
    m_box = std::make_unique<TextureSprite>(box, NDSIntRect(0, 0, kBoxWidth, kBoxHeight));
    m_box->alpha = kBoxAlpha;
    // Puts the top edge at kHiddenY: for y = 600 the offset is 184.
    m_offset = static_cast<float>(kHiddenY - y);

    auto* sprite = new ImageSprite(NDSImage::Create(kButtonPicture), NDSIntRect(0, 0, kButtonSource, kButtonSource),
                                   kButtonFrames, kButtonFrameSize, kButtonFrameSize);
    sprite->owns = true;
    m_button = std::make_unique<Button>(sprite, kButtonFrames);
    // A button does not own a sprite passed to it, so without this the sprite would outlive the
    // button.
    m_button->SetOwnsSprite(true);
    m_button->SetHitRect(kHitRect);
    m_state = kHidden;
    // A step of zero moves nothing but places the parts before the first Render.
    Update(0.0f);
}

FadeBox::~FadeBox()
{
    m_text.reset();
    if (m_box != nullptr)
        m_box->Release();
    m_box.reset();
    m_button.reset();
}

void FadeBox::PlaceParts()
{
    const int x = m_x + m_xOffset;
    m_text->SetOrigin(x, static_cast<int>(static_cast<float>(m_y) + m_offset + kTextDrop));
    m_box->x = x;
    m_box->y = static_cast<int>(static_cast<float>(m_y) + m_offset);
    Sprite* sprite = m_button->GetSprite();
    // The button stands 476 to the right of the panel's left edge, and kHitRect starts at -476 to
    // carry the touch area back to that edge.
    sprite->x = x + kButtonX;
    sprite->y = static_cast<int>(static_cast<float>(m_y + kButtonY) + m_offset);
}

void FadeBox::Update(float seconds)
{
    // The default speed gives 4 * 30 = 120 units a second, so an offset of 184 takes about 1.5
    // seconds.
    const float step = seconds * m_speed * kSlideRate;
    if (m_state == kSlidingIn)
    {
        m_offset -= step;
        // An overshoot is cut back to the resting place. The state changes in the same step, so
        // the sound plays once per arrival.
        if (m_offset < 0.0f)
        {
            m_offset = 0.0f;
            m_state = kOpen;
            NDSSoundEngine::Instance()->PlaySound(kArrivalSound);
        }
    }
    else if (m_state == kSlidingOut)
    {
        m_offset += step;
        if (m_offset > static_cast<float>(kHiddenY - m_y))
            m_state = kHidden;
    }
    PlaceParts();
}

void FadeBox::UpdateWithButton(float seconds)
{
    Update(seconds);
    // Tested after the slide, so the button already works in the frame in which the panel arrives.
    if (m_state == kOpen)
        m_button->Update(seconds);
}

void FadeBox::Render()
{
    if (m_state == kHidden)
        return;
    m_box->Render();
    m_button->Render();
    m_text->Render();
}

void FadeBox::Open(const char* text)
{
    // The slide starts from the current offset, so a panel on its way out turns round where it is.
    // An open one just changes its text.
    if (m_state == kHidden || m_state == kSlidingOut)
        m_state = kSlidingIn;
    m_text->horizontalAlignment = kTextAlignCentre;
    m_text->SetText(text != nullptr ? text : "");
}

void FadeBox::Close()
{
    m_state = kSlidingOut;
    const int buttonState = m_button->GetState();
    // The button gets no updates while the panel slides, so a held press would last until the next
    // opening and could then count as a click.
    if (buttonState == Button::kPressed || buttonState == Button::kPressedOutside)
        m_button->SetState(Button::kUp);
}

void FadeBox::CloseIfOpen()
{
    // Close does not check the state itself and would set a hidden panel sliding out again.
    if (m_state == kOpen || m_state == kSlidingIn)
        Close();
}

void FadeBox::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    // Just the text moves at once; the box and button follow at the next Update, which places the
    // text again with the slide offset.
    m_text->SetOrigin(x, y + kTextDrop);
}

bool FadeBox::HitTest(int x, int y)
{
    return m_button != nullptr && m_button->HitTest(x, y);
}

bool FadeBox::IsEnabled()
{
    return m_button != nullptr && m_button->IsEnabled();
}

NDSMessageServer* FadeBox::GetButtonServer() const
{
    return m_button.get();
}
