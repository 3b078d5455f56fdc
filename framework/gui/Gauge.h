#pragma once

#include "framework/gui/GuiElement.h"

#include <memory>

class Sprite;

// A value from 0 (empty) to 127 (full) shown as a bar cut from a two-frame
// sprite: frame 0 the empty bar, frame 1 the full one.
class Gauge : public GuiElement
{
public:
    static constexpr int kFull = 127;

    // Takes the sprite and shows its frame 0.
    explicit Gauge(Sprite* sprite);
    ~Gauge() override;

    // The filled left part of frame 1 and the empty right part of frame 0;
    // nothing for a value outside 0..127 or at alpha 0.
    void Render();
    bool HitTest(int x, int y) override;
    bool IsEnabled() override { return true; }
    Sprite* GetSprite() const { return m_sprite.get(); }

    int value = 0;

private:
    std::unique_ptr<Sprite> m_sprite;
};
