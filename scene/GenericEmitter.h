#pragma once

#include "core/Object.h"

#include <memory>

// Makes the emitter of a family (FloatEmitter, VectorEmitter) by number.
// The family names what differs: Make (null for a number of no kind), the
// kind a bad number falls back to and the factory's name in the log.
template <class Kind>
struct EmitterFactory
{
    // A number of no kind is logged and gives the family's fallback kind.
    static std::unique_ptr<Kind> Create(int type);
};

// Holds one emitter of a family whose kind the settings can change by
// number; the family also names its kinds for the settings' list.
template <class Kind>
class GenericEmitter : public Object
{
public:
    GenericEmitter();
    ~GenericEmitter() override;

    void Serialize(Serializer& serializer, const char* section) override;
    auto Emit() { return m_emitter->Emit(); }
    // A new emitter of the type with default values; false (and nothing
    // changes) when the held one already has it.
    bool ChangeType(int type);
    Kind* GetEmitter() const { return m_emitter.get(); }

private:
    std::unique_ptr<Kind> m_emitter;
};
