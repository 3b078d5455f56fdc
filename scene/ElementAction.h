#pragma once

#include "core/Factory.h"
#include "core/Object.h"

#include <memory>
#include <string>
#include <vector>

class RenderObject;
class Serializer;

// An add-on behaviour of a game element, created by type name and edited
// with the element's parameters.
class ElementAction : public Object
{
public:
    // The name the action registry creates this type under.
    virtual const char* GetClassName() const = 0;
    virtual bool IsApplicable(RenderObject* target, int mode) = 0;
    virtual void Attach(RenderObject* target, int mode) = 0;
    virtual void Update(int mode, float* seconds) = 0;
};

// The registry of element action types, filled by
// PW_REGISTER_CLASS(ActionRegistry, ElementAction, Class).
Factory<ElementAction>& ActionRegistry();

// An element's ordered, owned actions; an entry may be empty (a type that
// could not be created).
class ActionList
{
public:
    // More entries than this in a file are refused as corrupt.
    static constexpr int kMaxActions = 256;

    // Registry names, in name order, whose actions apply to the target.
    static std::vector<std::string> ListApplicableTypes(RenderObject* target);

    // The list's parameters inside the element's section.
    void Serialize(Serializer& serializer, RenderObject* target);
    // Attach and Update reach every present action.
    void Attach(RenderObject* target);
    void Update(float seconds);

    int GetCount() const { return static_cast<int>(m_actions.size()); }
    ElementAction* Get(int index) const;
    void Append(std::unique_ptr<ElementAction> action) { m_actions.push_back(std::move(action)); }

private:
    std::vector<std::unique_ptr<ElementAction>> m_actions;
};
