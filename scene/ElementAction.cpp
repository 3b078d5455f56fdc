/*
 * Keeps the ordered add-on behaviours of an element and makes them by type name through a shared
 * registry. Serialize settles the count first, then each entry's type and parameters, and lastly
 * offers the types that apply to the target for adding a new one. Attach and Update walk the list
 * in order and pass over empty entries.
 */
#include "scene/ElementAction.h"

#include "core/Serializer.h"
#include "scene/ElementSerialize.h"

#include <cstdio>

Factory<ElementAction>& ActionRegistry()
{
    // Built on the first call, so classes that register during static initialisation find it ready
    // whatever order they run in.
    static Factory<ElementAction> registry;
    return registry;
}

std::vector<std::string> ActionList::ListApplicableTypes(RenderObject* target)
{
    std::vector<std::string> names;
    for (const auto& entry : ActionRegistry().Entries())
    {
        std::unique_ptr<ElementAction> action(entry.second());
        if (action != nullptr && action->IsApplicable(target, 0))
            names.push_back(entry.first);
    }
    return names;
}

ElementAction* ActionList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

void ActionList::Serialize(Serializer& serializer, RenderObject* target)
{
    int count = GetCount();
    serializer.Hint("hide", nullptr);
    serializer.Int("Actions Count", &count);
    count = BoundCount("ActionList::Serialize", "Actions Count", count, kMaxActions);
    m_actions.resize(static_cast<size_t>(count));

    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<ElementAction>& action = m_actions[static_cast<size_t>(i)];
        std::string type = action != nullptr ? action->GetClassName() : "";
        serializer.Hint("hide", nullptr);
        serializer.String("Action Type", &type);
        serializer.Hint("popup", nullptr);
        if (serializer.IsReading())
        {
            // An entry of the same type is kept and read into; another type replaces it. A name
            // the registry cannot create leaves the entry empty, without parameters but still in
            // its place.
            if (action != nullptr && type != action->GetClassName())
                action.reset();
            if (action == nullptr)
                action.reset(ActionRegistry().Create(type, true));
        }
        if (action != nullptr)
        {
            char key[32];
            std::snprintf(key, sizeof(key), "action %d", i + 1);
            serializer.SerializeObject(key, action.get());
        }
    }

    const std::vector<std::string> types = ListApplicableTypes(target);
    std::string hint = "combobox [New Action]";
    for (const std::string& type : types)
        hint += "[" + type + "]";
    int create = 0;
    serializer.Hint(hint.c_str(), nullptr);
    serializer.Int("Create", &create);
    // Index 0 is the [New Action] caption, so 1 picks types[0].
    if (create > 0 && create <= static_cast<int>(types.size()))
    {
        m_actions.emplace_back(ActionRegistry().Create(types[static_cast<size_t>(create - 1)], true));
        serializer.Hint("changed", nullptr);
    }
}

void ActionList::Attach(RenderObject* target)
{
    for (const auto& action : m_actions)
        if (action != nullptr)
            action->Attach(target, 0);
}

void ActionList::Update(float seconds)
{
    // All actions get a pointer to the same local step, so one that changes it changes what the
    // later ones receive, but not the caller's value.
    for (const auto& action : m_actions)
        if (action != nullptr)
            action->Update(0, &seconds);
}
