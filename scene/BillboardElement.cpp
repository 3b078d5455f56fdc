/*
 * Keeps a textured billboard placed, blinking and drawn in a level. The element's fields are the
 * lasting record: Serialize fills them, and Rebuild makes a new billboard from them on loading.
 * Update then drives the blink through the billboard's alpha and moves it along with a parent.
 */
#include "scene/BillboardElement.h"

#include "core/Serializer.h"
#include "graphics/TextureManager.h"
#include "scene/ElementSerialize.h"

PW_REGISTER_CLASS(GameElementRegistry, GameElement, BillboardElement)

BillboardElement::BillboardElement() : m_billboard(std::make_unique<Billboard>())
{
}

BillboardElement::~BillboardElement() = default;

void BillboardElement::SetPosition(const Vector3& position)
{
    m_position = position;
    m_billboard->SetPosition(position);
}

void BillboardElement::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("BillboardElement", section);
    GameElement::Serialize(serializer, section);
    serializer.Vector("position", &m_position);
    serializer.Hint("filename", nullptr);
    serializer.String("texture", &m_textureName);
    serializer.Hint("filename", nullptr);
    serializer.String("texture alpha", &m_textureAlphaName);
    serializer.Float("size", &m_size);
    serializer.Bool("only y axis", &m_onlyYAxis);
    serializer.Bool("write z", &m_writeZ);
    serializer.Int("alpha clip", &m_alphaClip);
    SerializeBlend(serializer, "blend src", &m_blendSource);
    SerializeBlend(serializer, "blend dest", &m_blendDestination);
    serializer.Color("color", &m_color);
    serializer.Float("blink start delay", &m_blinkStartDelay);
    serializer.Float("blink on time", &m_blinkOnTime);
    serializer.Float("blink off time", &m_blinkOffTime);
    serializer.Bool("disableMipMapping", &m_disableMipMapping);
    // Rebuilt before the actions attach, so they hold the billboard that stays.
    if (serializer.IsReading())
        Rebuild();
    m_actions.Serialize(serializer, m_billboard.get());
    m_actions.Attach(m_billboard.get());
    serializer.EndSection();
    // Runs on writing as well as reading, so saving also restarts the blink.
    m_blinkTimer = -m_blinkStartDelay;
}

// The former billboard is destroyed, so pointers from GetBillboard end here. Without a texture
// name m_texture is null and Render draws nothing.
void BillboardElement::Rebuild()
{
    m_billboard = std::make_unique<Billboard>();
    m_texture = m_textureName.empty()
                    ? nullptr
                    : TextureManager::Instance()->GetTexture(m_textureName.c_str(), m_textureAlphaName.c_str(), true);
    m_billboard->Init(m_texture, m_blendSource, m_blendDestination);
    m_billboard->SetColor(m_color);
    m_billboard->SetSize(m_size);
    m_billboard->SetTextureRect(0.0f, 0.0f, 1.0f, 1.0f);
    m_billboard->SetDepthTest(true);
    m_billboard->SetDepthWrite(m_writeZ);
    m_billboard->SetPosition(m_position);
    m_billboard->SetAngle(kAngle);
    m_billboard->SetUpright(m_onlyYAxis);
    m_billboard->SetMipmapped(!m_disableMipMapping);
}

void BillboardElement::Reset()
{
    // The delay is a negative start: 2 seconds puts the timer at -2, from where Update counts up.
    m_blinkTimer = -m_blinkStartDelay;
}

void BillboardElement::Render()
{
    if (m_texture == nullptr)
        return;
    AlphaClipScope alphaClip(m_alphaClip);
    m_billboard->Render();
}

void BillboardElement::Update(float seconds)
{
    m_actions.Update(seconds);
    m_blinkTimer += seconds;
    const float period = m_blinkOnTime + m_blinkOffTime;
    // With 1 second on and 0.5 off, a timer of 1.6 becomes 0.1. Keeping the overshoot stops the
    // rhythm from drifting.
    if (m_blinkTimer > period)
        m_blinkTimer -= period;
    // A negative timer is also below the on time, so the billboard is visible during the start
    // delay. Hiding sets the alpha to zero and leaves m_color as it is.
    m_billboard->SetAlpha(m_blinkTimer < m_blinkOnTime ? m_color.a : 0.0f);
    if (m_isParented)
    {
        Vector3 position;
        Quaternion rotation;
        // Just the position is passed on to the billboard; the rotation is not used here.
        FollowParent(m_position, m_rotation, &position, &rotation);
        m_billboard->SetPosition(position);
    }
    m_billboard->Update(seconds);
}
