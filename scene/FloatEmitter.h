#pragma once

#include "core/Object.h"
#include "scene/GenericEmitter.h"

#include <memory>

// Produces one start value of a new particle; the kind is chosen by number.
class FloatEmitter : public Object
{
public:
    enum Type
    {
        kConstant = 0,
        kLinear = 1,
    };

    static constexpr int kFallbackType = kConstant;
    static constexpr const char* kFactoryName = "FloatEmitterFactory";
    static constexpr const char* kTypeList = "combobox [Constant][Linear]";
    // The emitter of the number, null for a number of no kind.
    static std::unique_ptr<FloatEmitter> Make(int type);

    virtual float Emit() = 0;
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }

private:
    int m_type = kConstant;
};

// Always the value.
class ConstantEmitter : public FloatEmitter
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    float Emit() override { return m_value; }

    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }

private:
    float m_value = 0.0f;
};

// The base value plus up to the variance either way, uniformly.
class LinearEmitter : public FloatEmitter
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    float Emit() override;

    void Set(float base, float variance)
    {
        m_base = base;
        m_variance = variance;
    }

private:
    float m_base = 0.0f;
    float m_variance = 0.0f;
};

using FloatEmitterFactory = EmitterFactory<FloatEmitter>;
extern template struct EmitterFactory<FloatEmitter>;

using GenericFloatEmitter = GenericEmitter<FloatEmitter>;
extern template class GenericEmitter<FloatEmitter>;
