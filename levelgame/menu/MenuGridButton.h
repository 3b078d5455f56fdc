#pragma once

#include "levelgame/menu/MenuItem.h"
#include "levelgame/menu/MenuValue.h"

#include <string>

// A value laid out over a grid ("GridButton"): left and right move along a
// row, up and down along a column, each change through the "OnChange"
// script. While settled and selected it draws arrows beside its target, the
// one of the last change lit for a moment.
class MenuGridButton : public MenuItem
{
public:
    // Seconds the arrow of a change stays lit.
    static constexpr float kFlashSeconds = 0.2f;

    MenuGridButton() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_enabled; }
    std::string GetText() const override { return m_face.text; }

    // Keeps the bound value on the grid; false, logged, when it is unbound.
    bool Validate();
    bool AtMin() const;
    bool AtMax() const;

    int GetGridWidth() const { return m_gridWidth; }
    float GetFlashTime() const { return m_flashTime; }
    int GetFlashDirection() const { return m_flashDirection; }
    // The markup of the button's own text as the next Render prints it.
    std::string ComposeText() const;

private:
    int* Value() const;
    // One column (horizontal) or one row (vertical) towards the increase
    // when forward.
    void Move(bool horizontal, bool forward);
    void KeepOnGrid(int& value) const;
    void DrawArrows() const;

    Rect m_bounds;
    MenuValue::Face m_face;
    int m_gridWidth = 1;
    bool m_wrap = false;
    float m_flashTime = 0.0f;
    // 0 the decrease (left, up), 1 the increase (right, down).
    int m_flashDirection = 0;
    std::string m_target;
};
