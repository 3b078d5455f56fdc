#pragma once

#include "levelgame/menu/MenuItem.h"

#include <string>

// Two values on one button ("TwoWayButton"): left and right step value A
// through "OnChangeA", up and down step value B through "OnChangeB". It has
// no text of its own and never moves the selection; the arrows beside its
// target are those of value A.
class MenuTwoWayButton : public MenuItem
{
public:
    MenuTwoWayButton() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_enabled; }

    // first: value A, otherwise value B. An unbound value reads as 0 and
    // takes no change.
    int GetValue(bool first) const;
    void SetValue(bool first, int value);
    void ResetToMin(bool first);
    void SetMaxValue(bool first, int maximum);
    // Keeps both bound values in range; false, logged, at the first unbound one.
    bool Validate();
    bool AtMin(bool first) const;
    bool AtMax(bool first) const;

private:
    struct Value
    {
        std::string name;
        int minimum = 0;
        int maximum = 0;
        int step = 1;
        bool wrap = false;
    };

    const Value& Of(bool first) const { return first ? m_a : m_b; }
    int* Bound(bool first) const;
    void Step(bool first, int direction);

    Rect m_bounds;
    float m_position[2] = {0.0f, 0.0f};
    Value m_a;
    Value m_b;
    std::string m_target;
};
