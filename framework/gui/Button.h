#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/GuiElement.h"
#include "framework/gui/NDSMessageServer.h"

class Sprite;
class Texture;
struct NDSImage;

// A sprite that follows the stylus through up, pressed, pressed-but-outside
// and disabled, shows a frame for each, plays its click or denied sound and
// reports "Pressed", "Clicked" and "RELEASED" (param 0) to its listeners.
class Button : public GuiElement, public NDSMessageServer
{
public:
    enum State
    {
        kUp = 0,
        kPressed = 1,
        kPressedOutside = 2,
        kDisabled = 3,
    };

    static constexpr int kDefaultClickSound = 3;
    static constexpr int kDefaultDeniedSound = 2;

    // Over a sprite that the button does not own.
    Button(Sprite* sprite, int frames);
    // Owns a sprite of `frames` frames side by side over the whole picture.
    Button(Texture* texture, int frames);
    Button(NDSImage* image, int frames);
    ~Button() override;

    // The stylus handling of one frame; dt is not used.
    void Update(float dt);
    // A disabled button with fewer than 3 frames is not drawn.
    void Render();
    // On the sprite within the hit rectangle.
    bool HitTest(int x, int y) override;
    bool IsEnabled() override { return m_state != kDisabled; }

    void SetState(int state);
    int GetState() const { return m_state; }
    void Disable();
    void SetEnabled(bool enable);
    // In the sprite's own frame coordinates.
    void SetHitRect(const NDSIntRect& rect) { m_hitRect = rect; }
    const NDSIntRect& GetHitRect() const { return m_hitRect; }
    void SetOwnsSprite(bool owns) { m_ownsSprite = owns; }
    void SetBaseFrame(int frame);
    // A negative denied sound keeps the old one.
    void SetSounds(int clickSound, int deniedSound);
    int GetClickSound() const { return m_clickSound; }
    int GetDeniedSound() const { return m_deniedSound; }
    Sprite* GetSprite() const { return m_sprite; }

private:
    void Init();
    void UpdateFrame();
    void ReadStylus();

    int m_lastX = 0;
    int m_lastY = 0;
    Sprite* m_sprite = nullptr;
    int m_frameCount = 0;
    int m_state = kUp;
    bool m_ownsSprite = false;
    NDSIntRect m_hitRect;
    int m_baseFrame = 0;
    int m_clickSound = kDefaultClickSound;
    int m_deniedSound = kDefaultDeniedSound;
};
