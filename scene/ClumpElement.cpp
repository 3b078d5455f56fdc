/*
 * Wraps one Clump as a game element that can be saved, placed, updated and drawn. Serialize passes
 * the settings, the clump and the actions through one serializer in either direction, and after a
 * read brings the element's placement copies in line with the clump. Render turns the override
 * settings into render states before the clump's own draw, while the material colour is written
 * into the geometries by ApplyColor instead. Update and Render both stop early outside the display
 * distance.
 */
#include "scene/ClumpElement.h"

#include "core/Serializer.h"
#include "graphics/RenderStateStack.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "scene/ElementSerialize.h"

#include <cstdint>
#include <vector>

PW_REGISTER_CLASS(GameElementRegistry, GameElement, ClumpElement)

namespace
{
// The renderer's cull mode for each of the element's modes.
constexpr uintptr_t kRwCullModes[] = {rwCULLMODENACULLMODE, rwCULLMODECULLBACK, rwCULLMODECULLFRONT,
                                      rwCULLMODECULLNONE};
}

ClumpElement::ClumpElement() : m_clump(std::make_unique<Clump>())
{
    m_clump->CreateDummy();
}

ClumpElement::~ClumpElement() = default;

void ClumpElement::SetPosition(const Vector3& position)
{
    m_position = position;
    m_clump->SetPosition(position);
}

const Vector3* ClumpElement::GetPosition() const
{
    return m_clump->GetPosition();
}

void ClumpElement::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    m_clump->SetRotation(rotation);
}

const Quaternion* ClumpElement::GetRotation() const
{
    return m_clump->GetRotation();
}

void ClumpElement::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("ClumpElement", section);
    GameElement::Serialize(serializer, section);
    serializer.Int("alpha clip", &m_alphaClip);
    serializer.Bool("z-write", &m_zWrite);
    serializer.Bool("override blend mode", &m_overrideBlend);
    SerializeBlend(serializer, "Blend Src", &m_blendSource);
    SerializeBlend(serializer, "Blend Dest", &m_blendDestination);
    serializer.Hint("combobox [Default][Backface][Frontface][None]", nullptr);
    serializer.Int("cull mode", &m_cullMode);
    serializer.Bool("modify color", &m_modifyColor);
    serializer.Color("color", &m_color);
    serializer.SerializeObject("clump", m_clump.get());
    m_actions.Serialize(serializer, m_clump.get());
    // Actions attach once the clump and their own parameters have gone through the serializer, so
    // on a read they see the loaded clump. Writes make this call too, so an action's Attach has to
    // bear being repeated.
    m_actions.Attach(m_clump.get());
    if (serializer.IsReading())
    {
        // The read filled the clump without going through SetPosition or SetRotation, so the
        // element's copies are still the old ones here.
        m_position = *m_clump->GetPosition();
        m_rotation = *m_clump->GetRotation();
        // The frame takes the placement just read before it is asked for it.
        m_clump->Update(0.0f);
        SetWorldTransform(m_clump->GetWorldPosition(), m_clump->GetWorldRotation());
    }
    if (m_modifyColor)
        ApplyColor();
    serializer.EndSection();
}

void ClumpElement::ApplyColor()
{
    const ColorBytes bytes = m_color.ToRwRGBA();
    const RwRGBA colour{bytes.red, bytes.green, bytes.blue, bytes.alpha};
    std::vector<RpAtomic*> atomics;
    m_clump->GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        if (geometry == nullptr)
            continue;
        const RwInt32 count = RpGeometryGetNumMaterials(geometry);
        for (RwInt32 i = 0; i < count; ++i)
            RpMaterialSetColor(RpGeometryGetMaterial(geometry, i), &colour);
        // Without this flag RenderWare does not multiply the material colour in; OR-ing keeps the
        // geometry's other flags.
        RpGeometrySetFlags(geometry, RpGeometryGetFlags(geometry) | rpGEOMETRYMODULATEMATERIALCOLOR);
    }
}

void ClumpElement::Render()
{
    if (!IsInDisplayDistance())
        return;
    RenderStateStack states;
    if (m_overrideBlend)
    {
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(m_blendSource));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(m_blendDestination));
    }
    // The setting may be any int from a file, so the range test also guards the table index. 2
    // picks rwCULLMODECULLFRONT; 0, -1 or 4 leave the cull mode already in force.
    if (m_cullMode >= kCullBackface && m_cullMode <= kCullNone)
        states.Set(rwRENDERSTATECULLMODE, kRwCullModes[m_cullMode]);
    if (m_alphaClip > 0)
    {
        states.Set(rwRENDERSTATEALPHATESTFUNCTION, uintptr_t{rwALPHATESTFUNCTIONGREATEREQUAL});
        states.Set(rwRENDERSTATEALPHATESTFUNCTIONREF, static_cast<uintptr_t>(m_alphaClip));
    }
    if (!m_zWrite)
        states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    m_clump->Render();
}

void ClumpElement::Update(float seconds)
{
    // Time spent out of range is dropped, not saved up for a later step.
    if (!IsInDisplayDistance())
        return;
    m_actions.Update(seconds);
    m_clump->Update(seconds);
}
