#pragma once

#include "levelgame/menu/MenuItem.h"
#include "levelgame/menu/MenuValue.h"

#include <string>

// One value stepped up and down ("ToggleButton"): the decrease and increase
// keys change it through the "OnChange" script, the other pair moves the
// selection (unless locked). "invertDirection" swaps the change keys,
// "tiltControls" swaps the two pairs.
class MenuToggleButton : public MenuItem
{
public:
    MenuToggleButton() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_enabled; }
    std::string GetText() const override { return m_face.text; }

    // Keeps the bound value in range; false, logged, when it is unbound.
    bool Validate();
    bool AtMin() const;
    bool AtMax() const;

    // The markup of the button's own text as the next Render prints it.
    std::string ComposeText() const;

private:
    int* Value() const;
    // In 64 bits: the step turned round may not fit an int.
    void Step(long long delta);

    Rect m_bounds;
    MenuValue::Face m_face;
    int m_step = 1;
    bool m_wrap = false;
    bool m_lockSelector = false;
    bool m_invertDirection = false;
    bool m_tiltControls = false;
    bool m_noSound = false;
    std::string m_target;
};
