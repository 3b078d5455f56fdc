/*
 * Creates emitters by type number and lets a holder swap its emitter when settings name another
 * kind. The template bodies live here, so each family is instantiated explicitly at the end.
 */
#include "scene/GenericEmitter.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "scene/FloatEmitter.h"
#include "scene/VectorEmitter.h"

template <class Kind>
std::unique_ptr<Kind> EmitterFactory<Kind>::Create(int type)
{
    std::unique_ptr<Kind> emitter = Kind::Make(type);
    if (emitter == nullptr)
    {
        DebugError("%s: illegale type (%d)\n", Kind::kFactoryName, type);
        type = Kind::kFallbackType;
        // The fallback must be a number Make knows, since the result is used without a null test.
        emitter = Kind::Make(type);
    }
    // Records the kind really made: a float emitter asked for type 7 reports kConstant.
    emitter->SetType(type);
    return emitter;
}

template <class Kind>
GenericEmitter<Kind>::GenericEmitter() : m_emitter(EmitterFactory<Kind>::Create(Kind::kFallbackType))
{
}

template <class Kind>
GenericEmitter<Kind>::~GenericEmitter() = default;

template <class Kind>
bool GenericEmitter<Kind>::ChangeType(int type)
{
    if (m_emitter->GetType() == type)
        return false;
    m_emitter = EmitterFactory<Kind>::Create(type);
    return true;
}

template <class Kind>
void GenericEmitter<Kind>::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Emitter", section);
    int type = m_emitter->GetType();
    serializer.Hint(Kind::kTypeList, nullptr);
    serializer.Int("Type", &type);
    // The swap comes before the emitter is serialized, so the parameters are read into the new
    // kind.
    if (serializer.IsReading() && ChangeType(type))
        serializer.Hint("changed", nullptr);
    serializer.Hint("notitle", nullptr);
    serializer.SerializeObject("", m_emitter.get());
    serializer.EndSection();
}

// A new family needs its own pair of lines here, or its users fail to link.
template struct EmitterFactory<FloatEmitter>;
template class GenericEmitter<FloatEmitter>;
template struct EmitterFactory<VectorEmitter>;
template class GenericEmitter<VectorEmitter>;
