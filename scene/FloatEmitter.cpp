/*
 * Implements the two kinds of float emitter: how each stores its parameters, how the linear one
 * draws a value, and how a type number becomes an object.
 */
#include "scene/FloatEmitter.h"

#include "core/Random.h"
#include "core/Serializer.h"

void ConstantEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Constant Emitter", section);
    serializer.Float("Value", &m_value);
    serializer.EndSection();
}

void LinearEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Linear Emitter", section);
    serializer.Float("Base Value", &m_base);
    serializer.Float("Variance", &m_variance);
    serializer.EndSection();
}

float LinearEmitter::Emit()
{
    return m_base + m_variance * RandomFloatSigned();
}

// The new emitter still reports kConstant, whatever its kind; the caller must follow with SetType,
// as EmitterFactory::Create does.
std::unique_ptr<FloatEmitter> FloatEmitter::Make(int type)
{
    switch (type)
    {
    case kConstant:
        return std::make_unique<ConstantEmitter>();
    case kLinear:
        return std::make_unique<LinearEmitter>();
    default:
        return nullptr;
    }
}
