/*
 * Gives menu items their shared behaviour: reading the common attributes, running scripts through
 * the menu, and sliding in and out. An item keeps a pointer to its XML element, so that tree must
 * outlive it. The fade goes from waiting through sliding to rest as UpdateFade is called, and
 * GetFadeOffset turns its progress into a horizontal shift.
 */
#include "levelgame/menu/MenuItem.h"

#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"

#include <cstdio>

// Built on the first call, so classes can register in whatever order their static initialisers
// run.
Factory<MenuItem>& MenuElementRegistry()
{
    static Factory<MenuItem> registry;
    return registry;
}

int MenuItem::FadeModeFromName(const std::string& name)
{
    if (name == "none")
        return kMenuFadeNone;
    // The name gives the direction of movement, the constant the side it starts from.
    if (name == "scroll right")
        return kMenuFadeFromLeft;
    if (name == "scroll left")
        return kMenuFadeFromRight;
    return -1;
}

int MenuItem::ReadFloatPair(const XmlNode* element, const char* attribute, float& x, float& y)
{
    if (element == nullptr)
        return 0;
    const XmlAttribute* found = element->FindAttribute(attribute);
    if (found == nullptr)
        return 0;
    float first = 0.0f;
    float second = 0.0f;
    const int read = std::sscanf(found->value.c_str(), "%f,%f", &first, &second);
    if (read >= 1)
        x = first;
    if (read >= 2)
        y = second;
    // sscanf returns a negative number for an empty text, reported here as 0. A lone "5" sets x,
    // leaves y and returns 1.
    return read > 0 ? read : 0;
}

void MenuItem::ReadCommonAttributes(XmlNode* element)
{
    m_element = element;
    m_targetLOffset[0] = m_targetLOffset[1] = 0.0f;
    m_targetROffset[0] = m_targetROffset[1] = 0.0f;
    if (element == nullptr)
        return;
    if (const XmlAttribute* name = element->FindAttribute("name"))
        SetName(name->value.c_str());
    if (const XmlAttribute* mode = element->FindAttribute("fademode"))
    {
        const int known = FadeModeFromName(mode->value);
        if (known >= 0)
            SetFadeMode(known);
    }
    ReadFloatPair(element, "targetLOffset", m_targetLOffset[0], m_targetLOffset[1]);
    ReadFloatPair(element, "targetROffset", m_targetROffset[0], m_targetROffset[1]);
    m_updateScript = element->GetAttribute("OnUpdate");
}

int MenuItem::RunHandler(const char* attribute)
{
    if (m_menu == nullptr || m_element == nullptr)
        return 0;
    // Read at the moment of the event: the element holds the script's only copy.
    const XmlAttribute* script = m_element->FindAttribute(attribute);
    // A missing handler answers 0, which refuses nothing, as only negative results do.
    if (script == nullptr)
        return 0;
    return m_menu->RunScript(this, script->value.c_str(), nullptr);
}

void MenuItem::Update(float /*seconds*/)
{
    if (!m_updateScript.empty() && m_menu != nullptr)
        m_menu->RunScript(this, m_updateScript.c_str(), nullptr);
}

void MenuItem::SetFadeDelay(float seconds)
{
    m_delay = seconds;
    // Sliding out counts down from 1 and sliding in counts up from 0, so the state must be set
    // before this call.
    m_progress = m_fadeState == kMenuFadeWaitOut ? 1.0f : 0.0f;
}

void MenuItem::UpdateFade(float seconds)
{
    switch (m_fadeState)
    {
    case kMenuFadeWaitIn:
        m_delay -= seconds;
        if (m_delay <= 0.0f)
            SetFadeState(kMenuFadeSlideIn);
        break;
    case kMenuFadeSlideIn:
        // Speed is progress per second: at 2 the slide takes half a second.
        m_progress += seconds * m_speed;
        if (m_progress > 1.0f)
        {
            m_progress = 1.0f;
            SetFadeState(kMenuFadeShown);
        }
        break;
    case kMenuFadeWaitOut:
        m_delay -= seconds;
        if (m_delay <= 0.0f)
            SetFadeState(kMenuFadeSlideOut);
        break;
    case kMenuFadeSlideOut:
        m_progress -= seconds * m_speed;
        if (m_progress < 0.0f)
        {
            m_progress = 0.0f;
            SetFadeState(kMenuFadeGone);
        }
        break;
    default:
        break;
    }
}

float MenuItem::GetFadeOffset() const
{
    if (m_fadeState < kMenuFadeWaitIn || m_fadeState > kMenuFadeGone)
        return 0.0f;
    const float remaining = 1.0f - m_progress;
    // Squaring slows the item as it arrives: progress 0.5 leaves a quarter of the distance, 0.9 a
    // hundredth.
    const float distance = remaining * remaining * kFadeDistance;
    switch (m_fadeMode)
    {
    case kMenuFadeFromLeft: return -distance;
    case kMenuFadeFromRight: return distance;
    default: return 0.0f;
    }
}
