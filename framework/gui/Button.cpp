/*
 * Turns stylus readings into button states, sounds and messages. Update is meant to run once a
 * frame: a touch on the button presses it, sliding moves it between the two held states, and
 * lifting makes a click or a release depending on the last position touched. State changes go
 * through SetState, which also picks the sprite frame. HitTest uses the hit rectangle, which Init
 * sets to one whole frame.
 */
#include "framework/gui/Button.h"

#include "app/input/Input.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

namespace
{
float Action(int action)
{
    return Input::GetValue(action);
}

int FrameWidthOf(int width, int frames)
{
    // A picture 192 wide with 3 frames gives 64; a frame count of 0 keeps the full width instead
    // of dividing by zero.
    return frames > 0 ? width / frames : width;
}
}

Button::Button(Sprite* sprite, int frames)
    : m_sprite(sprite)
    , m_frameCount(frames)
{
    Init();
}

Button::Button(Texture* texture, int frames) : m_frameCount(frames), m_ownsSprite(true)
{
    RwRaster* raster = texture != nullptr ? texture->GetRaster() : nullptr;
    const int width = raster != nullptr ? RwRasterGetWidth(raster) : 0;
    const int height = raster != nullptr ? RwRasterGetHeight(raster) : 0;
    m_sprite = new TextureSprite(texture, frames, FrameWidthOf(width, frames), height);
    Init();
}

Button::Button(NDSImage* image, int frames) : m_frameCount(frames), m_ownsSprite(true)
{
    const int width = image != nullptr ? image->width : 0;
    const int height = image != nullptr ? image->height : 0;
    m_sprite = new ImageSprite(image, frames, FrameWidthOf(width, frames), height);
    Init();
}

void Button::Init()
{
    if (m_sprite != nullptr)
        m_hitRect = NDSIntRect(0, 0, m_sprite->frameWidth, m_sprite->frameHeight);
}

Button::~Button()
{
    if (m_ownsSprite)
        delete m_sprite;
}

void Button::UpdateFrame()
{
    if (m_sprite == nullptr)
        return;
    // Frames follow m_baseFrame in the order up, pressed, disabled, so a base of 3 uses 3, 4 and
    // 5. A state without a frame of its own leaves the sprite as it was.
    switch (m_state)
    {
    case kPressed:
        if (m_frameCount >= 2)
            m_sprite->SetFrame(m_baseFrame + 1);
        break;
    case kDisabled:
        if (m_frameCount >= 3)
            m_sprite->SetFrame(m_baseFrame + 2);
        break;
    case kUp:
    case kPressedOutside:
        if (m_frameCount >= 2)
            m_sprite->SetFrame(m_baseFrame);
        break;
    default:
        break;
    }
}

void Button::ReadStylus()
{
    m_lastX = static_cast<int>(Action(NDSInputMapperPW::kStylusX));
    m_lastY = static_cast<int>(Action(NDSInputMapperPW::kStylusY));
}

void Button::Update(float)
{
    if (m_state == kDisabled)
    {
        // With fewer than 3 frames a disabled button is not drawn, so a tap on it stays silent as
        // well.
        if (m_frameCount < 3 || Action(NDSInputMapperPW::kTouchEnded) == 0.0f)
            return;
        ReadStylus();
        if (HitTest(m_lastX, m_lastY))
            NDSSoundEngine::Instance()->PlaySound(m_deniedSound);
        return;
    }
    if (Action(NDSInputMapperPW::kTouching) == 0.0f)
    {
        if (m_state != kPressed && m_state != kPressedOutside)
            return;
        // Set before the message goes out, so nothing here overwrites a state that a listener
        // chooses in response.
        SetState(kUp);
        // The stylus is not read after lifting; this is the position from the last Update that saw
        // a touch.
        if (HitTest(m_lastX, m_lastY))
        {
            NDSSoundEngine::Instance()->PlaySound(m_clickSound);
            Send("Clicked");
        }
        else
        {
            Send("RELEASED");
        }
        return;
    }
    ReadStylus();
    if (m_state == kPressed || m_state == kPressedOutside)
    {
        // Sliding off and back on changes the state without a message, and the outcome is settled
        // on lifting.
        SetState(HitTest(m_lastX, m_lastY) ? kPressed : kPressedOutside);
        return;
    }
    // Where the touch began is not checked, so a stylus already down that slides onto the button
    // presses it too.
    if (HitTest(m_lastX, m_lastY))
    {
        SetState(kPressed);
        Send("Pressed");
    }
}

void Button::Render()
{
    if (m_sprite == nullptr || (m_state == kDisabled && m_frameCount < 3))
        return;
    m_sprite->Render();
}

bool Button::HitTest(int x, int y)
{
    return m_sprite != nullptr && m_sprite->Contains(x, y, m_hitRect.x, m_hitRect.y, m_hitRect.w, m_hitRect.h);
}

void Button::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    UpdateFrame();
}

void Button::Disable()
{
    SetState(kDisabled);
}

void Button::SetEnabled(bool enable)
{
    // Without this, enabling a button that is being held would throw it back to kUp and lose the
    // click.
    if (enable == IsEnabled())
        return;
    SetState(enable ? kUp : kDisabled);
}

void Button::SetBaseFrame(int frame)
{
    m_baseFrame = frame;
    UpdateFrame();
}

void Button::SetSounds(int clickSound, int deniedSound)
{
    m_clickSound = clickSound;
    if (deniedSound >= 0)
        m_deniedSound = deniedSound;
}
