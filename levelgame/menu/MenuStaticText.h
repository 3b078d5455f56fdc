#pragma once

#include "levelgame/menu/MenuItem.h"

// A label ("StaticText"): highlighted it shows its alternative text in white,
// pulsing unless "noglow" says otherwise; glowing it pulses; disabled it is
// greyed.
class MenuStaticText : public MenuItem
{
public:
    MenuStaticText() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    virtual void SetGlow(bool glow) { m_glow = glow; }

    const std::string& GetRawText() const { return m_text; }
    const std::string& GetAlternativeText() const { return m_alternativeText; }
    bool HasAlignment() const { return m_hasAlignment; }
    int GetAlignment() const { return m_alignment; }
    // The markup the next Render prints, before the screen's text expansion
    // of the plain text.
    std::string ComposeText() const;

private:
    Rect m_bounds;
    float m_minArea[2] = {0.0f, 0.0f};
    std::string m_text;
    std::string m_alternativeText;
    bool m_noGlow = false;
    bool m_glow = false;
    float m_position[2] = {0.0f, 0.0f};
    bool m_hasAlignment = false;
    int m_alignment = 0;
};
