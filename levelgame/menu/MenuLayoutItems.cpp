/*
 * Loads, fades and draws items that lay out a screen. Create fills an item from its XML element,
 * Update runs the script and advances the fade, and Render applies the result. Drawing order
 * matters: MenuOrigin::Render stores an offset in the shared Menu and MenuImage::Render reads it
 * back, so an origin moves only images rendered later. MenuCustomElement keeps bounds that follow
 * its fade and turns menu messages into scripts.
 */
#include "levelgame/menu/MenuCustomElement.h"
#include "levelgame/menu/MenuImage.h"
#include "levelgame/menu/MenuOrigin.h"

#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/TextureManager.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"

#include <cstdio>

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuImage)
PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuOrigin)
PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuCustomElement)

namespace
{
constexpr float kDisabledImageAlpha = 0.5f;

// "r,g,b" or "r,g,b,a", each 0..255; alpha is full when left out. False,
// with the colour unchanged, when fewer than three numbers are given.
bool ReadImageColour(const XmlNode& element, Color& colour)
{
    const XmlAttribute* found = element.FindAttribute("color");
    if (found == nullptr)
        return false;
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    // The count decides: "10,20,30" gives 3 and leaves a at 255, while "10,20" gives 2 and is
    // refused. Parsing into locals keeps the caller's colour whole in that case.
    if (std::sscanf(found->value.c_str(), "%d,%d,%d,%d", &r, &g, &b, &a) < 3)
        return false;
    colour = Color(r, g, b, a);
    return true;
}
}

void MenuImage::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element == nullptr)
        return;
    const bool named = element->HasAttribute("texture");
    ReadFloatPair(element, "position", m_rect.x, m_rect.y);
    ReadFloatPair(element, "size", m_rect.width, m_rect.height);
    ReadImageColour(*element, m_colour);
    m_nearest = element->GetAttribute("filtermode") == "nearest";
    // Without a picture named there is nothing to ask the texture manager for.
    if (named)
        SetTexture(element->GetAttribute("texture").c_str());
}

void MenuImage::SetTexture(const char* file)
{
    const std::string path = std::string(kTextureFolder) + (file != nullptr ? file : "");
    // Naming the same file again makes no second request; the path is compared with its folder
    // already in front.
    if (path == m_texturePath)
        return;
    m_texturePath = path;
    m_texture = TextureManager::Instance()->GetTexture(path.c_str(), nullptr, false);
}

void MenuImage::SetPosition(float x, float y)
{
    m_rect.x = x;
    m_rect.y = y;
}

void MenuImage::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

Color MenuImage::DrawColour() const
{
    Color colour = m_colour;
    // Highlight wins over disabled, so a disabled image still pulses while highlighted. The alpha
    // changes in a copy; m_colour stays as loaded.
    if (m_highlight)
        colour.SetAlphaByte(MenuText::PulseAlpha());
    else if (!m_enabled)
        colour.SetAlpha(kDisabledImageAlpha);
    return colour;
}

void MenuImage::Render()
{
    if (!m_visible || m_menu == nullptr || m_texture == nullptr || m_texture->GetRaster() == nullptr)
        return;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    m_menu->GetOffset(offsetX, offsetY);
    // Fade and origin offsets are virtual-screen units, so they go in before ScaleRect. With x
    // 100, a fade offset of -50 and an origin of 20, the image is at 70 before scaling.
    Rect rect(m_rect.x + GetFadeOffset() + offsetX, m_rect.y + offsetY, m_rect.width, m_rect.height);
    m_menu->ScaleRect(rect);

    RenderStateStack states;
    states.Set(rwRENDERSTATECULLMODE, uintptr_t{rwCULLMODECULLNONE});
    if (m_nearest)
        states.Set(rwRENDERSTATETEXTUREFILTER, uintptr_t{rwFILTERNEAREST});
    DrawTexturedQuad2D(m_texture->GetRaster(), rect, Rect(0.0f, 0.0f, 1.0f, 1.0f), DrawColour());
}

void MenuOrigin::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    ReadFloatPair(element, "position", m_offset[0], m_offset[1]);
}

void MenuOrigin::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

void MenuOrigin::Render()
{
    // Handed over as it stands, not added to an earlier origin's pair, and without looking at
    // m_visible.
    if (m_menu != nullptr)
        m_menu->SetOffset(m_offset[0], m_offset[1]);
}

void MenuCustomElement::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    ReadFloatPair(element, "position", m_rect.x, m_rect.y);
    ReadFloatPair(element, "size", m_rect.width, m_rect.height);
    m_bounds = m_rect;
}

void MenuCustomElement::Update(float seconds)
{
    // The fade goes first so that the bounds are current when MenuItem::Update runs the script.
    // They are rebuilt from m_rect each time; adding to the old m_bounds.x would pile up the
    // offsets.
    UpdateFade(seconds);
    m_bounds = m_rect;
    m_bounds.x += GetFadeOffset();
    MenuItem::Update(seconds);
}

void* MenuCustomElement::HandleMessage(int messageId, void* /*data*/)
{
    if (m_menu == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("menu select"))
    {
        // Screen and attribute are looked up before the script runs, so the lines after it read
        // nothing from this item. Without an "OnSelect" there is no feedback.
        Menu* menu = m_menu;
        const bool hasScript = m_element != nullptr && !m_element->GetAttribute("OnSelect").empty();
        RunHandler("OnSelect");
        if (hasScript)
            menu->Feedback("select");
        return nullptr;
    }
    struct Direction
    {
        const char* message;
        const char* script;
    };
    static constexpr Direction kDirections[] = {
        {"menu up", "OnUp"}, {"menu down", "OnDown"}, {"menu left", "OnLeft"}, {"menu right", "OnRight"}};
    for (const Direction& direction : kDirections)
    {
        if (messageId == server->GetMessageId(direction.message))
        {
            RunHandler(direction.script);
            break;
        }
    }
    return nullptr;
}
