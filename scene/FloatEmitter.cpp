#include "scene/FloatEmitter.h"

#include "core/Debug.h"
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

std::unique_ptr<FloatEmitter> FloatEmitterFactory::Create(int type)
{
    std::unique_ptr<FloatEmitter> emitter;
    switch (type)
    {
    case FloatEmitter::kConstant:
        emitter = std::make_unique<ConstantEmitter>();
        break;
    case FloatEmitter::kLinear:
        emitter = std::make_unique<LinearEmitter>();
        break;
    default:
        DebugError("FloatEmitterFactory: illegale type (%d)\n", type);
        emitter = std::make_unique<ConstantEmitter>();
        type = FloatEmitter::kConstant;
        break;
    }
    emitter->SetType(type);
    return emitter;
}

GenericFloatEmitter::GenericFloatEmitter() : m_emitter(FloatEmitterFactory::Create(FloatEmitter::kConstant))
{
}

GenericFloatEmitter::~GenericFloatEmitter() = default;

bool GenericFloatEmitter::ChangeType(int type)
{
    if (m_emitter->GetType() == type)
        return false;
    m_emitter = FloatEmitterFactory::Create(type);
    return true;
}

void GenericFloatEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Emitter", section);
    int type = m_emitter->GetType();
    serializer.Hint("combobox [Constant][Linear]", nullptr);
    serializer.Int("Type", &type);
    if (serializer.IsReading() && ChangeType(type))
        serializer.Hint("changed", nullptr);
    serializer.Hint("notitle", nullptr);
    serializer.SerializeObject("", m_emitter.get());
    serializer.EndSection();
}
