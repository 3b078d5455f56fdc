#pragma once

#include "core/Object.h"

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

struct FloatEmitterFactory
{
    // A number of no kind is logged and gives a constant emitter.
    static std::unique_ptr<FloatEmitter> Create(int type);
};

// Holds one float emitter whose kind the settings can change by number.
class GenericFloatEmitter : public Object
{
public:
    GenericFloatEmitter();
    ~GenericFloatEmitter() override;

    void Serialize(Serializer& serializer, const char* section) override;
    float Emit() { return m_emitter->Emit(); }
    // A new emitter of the type with default values; false (and nothing
    // changes) when the held one already has it.
    bool ChangeType(int type);
    FloatEmitter* GetEmitter() const { return m_emitter.get(); }

private:
    std::unique_ptr<FloatEmitter> m_emitter;
};
