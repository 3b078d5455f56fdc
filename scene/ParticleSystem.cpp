/*
 * Runs the life of a set of particles: emission, motion, actions, drawing and removal. Update
 * first emits what is due, then advances every particle, applies the actions to the survivors and
 * passes their state on for drawing. Particles get their start position and velocity through the
 * system's pose once, in Emit, and move on their own from then on. The factory is borrowed and
 * must still exist when its particles are destroyed, while the actions belong to the system.
 */
#include "scene/ParticleSystem.h"

#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "scene/ElementSerialize.h"
#include "scene/EmissionClock.h"
#include "scene/Particle.h"
#include "scene/ParticleFactory.h"

#include <string>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, ParticleSystem)

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    DestroyParticles();
}

void ParticleSystem::DestroyParticles()
{
    for (Particle* particle : m_particles)
    {
        if (m_factory != nullptr)
            m_factory->DestroyParticle(particle);
        else
            delete particle;
    }
    m_particles.clear();
}

void ParticleSystem::Reset()
{
    // Clearing the accumulator too means that a part of an emission saved up before the reset does
    // not carry over.
    DestroyParticles();
    m_accumulator = 0.0f;
}

void ParticleSystem::SetParticleFactory(ParticleFactory* factory)
{
    // The old particles go first, while m_factory still points to the factory that made them.
    DestroyParticles();
    m_factory = factory;
}

ParticleAction* ParticleSystem::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

Particle* ParticleSystem::Emit()
{
    // The maximum is checked here as well as in Update, since Emit can be called from outside. If
    // the maximum is lowered below the current count, living particles stay and emission waits
    // until enough have ended.
    if (GetParticleCount() >= m_maxParticles || m_factory == nullptr)
        return nullptr;
    Particle* particle = m_factory->CreateParticle();
    if (particle == nullptr)
        return nullptr;
    particle->SetPosition(m_positionEmitter.Emit());
    particle->SetVelocity(m_velocity.Emit());
    particle->SetAcceleration(m_acceleration.Emit());
    particle->SetAngle(m_angle.Emit());
    particle->SetAngularSpeed(m_angularSpeed.Emit());
    particle->SetSize(m_size.Emit());
    particle->SetSizeGrowth(m_sizeGrowth.Emit());
    particle->SetFrame(0.0f);
    particle->SetFrameSpeed(m_frameSpeed.Emit());
    particle->SetStartColor(m_startColor);
    particle->SetEndColor(m_endColor);
    particle->SetLifetime(m_lifetime.Emit());
    // The emitters give values in the system's own axes. The position is turned and then shifted
    // by the system's position, and the velocity is only turned. The acceleration is not turned,
    // so it keeps its direction whichever way the system faces.
    const Matrix3 rotation = QuaternionToMatrix(m_rotation);
    particle->SetPosition(m_position + rotation * *particle->GetPosition());
    Vector3& velocity = particle->GetVelocity();
    velocity = rotation * velocity;
    m_particles.push_back(particle);
    return particle;
}

void ParticleSystem::Update(float seconds)
{
    if (m_automaticGeneration)
    {
        // Without a factory there is no room, so no emissions are asked for that Emit would
        // refuse. Particles emitted here are already in the list for the loop below and are
        // advanced by this same step.
        const int room = m_factory != nullptr ? m_maxParticles - GetParticleCount() : 0;
        const int due = TakeDueEmissions(m_accumulator, seconds, m_emitterSpeed, room);
        for (int i = 0; i < due; ++i)
            Emit();
    }
    // Survivors move down over the ended ones, keeping emission order.
    size_t kept = 0;
    for (Particle* particle : m_particles)
    {
        if (particle->Advance(seconds))
        {
            // The factory is set whenever there are particles: Emit makes none without it, and
            // SetParticleFactory destroys them before changing it.
            m_factory->DestroyParticle(particle);
            continue;
        }
        // Actions come after Advance, which would overwrite their alpha, and before Update, which
        // copies position and colour to the billboard.
        for (const auto& action : m_actions)
            action->Apply(*particle, 0, seconds);
        particle->Update(seconds);
        // With A, B, C and B ended, A goes to slot 0 and C to slot 1, and the resize drops the
        // last slot. The write index never passes the read index, so no unvisited particle is
        // lost.
        m_particles[kept++] = particle;
    }
    m_particles.resize(kept);
}

void ParticleSystem::Render()
{
    for (Particle* particle : m_particles)
        particle->Render();
}

void ParticleSystem::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Particle System", section);
    serializer.Bool("Automatic generate particles", &m_automaticGeneration);
    serializer.Int("Max. Particles", &m_maxParticles);
    m_maxParticles = BoundCount("ParticleSystem::Serialize", "Max. Particles", m_maxParticles, kMaxParticlesLimit);
    serializer.Float("Emitter Speed", &m_emitterSpeed);
    serializer.Hint("popup", nullptr);
    serializer.SerializeObject("Particle Factory", m_factory);
    serializer.SerializeObject("Position", &m_positionEmitter);
    serializer.SerializeObject("Velocity", &m_velocity);
    serializer.SerializeObject("Acceleration", &m_acceleration);
    serializer.Hint("children angle", nullptr);
    serializer.SerializeObject("Angle", &m_angle);
    serializer.Hint("children angle", nullptr);
    serializer.SerializeObject("DeltaAngle", &m_angularSpeed);
    serializer.SerializeObject("Size", &m_size);
    serializer.SerializeObject("Delta Size", &m_sizeGrowth);
    serializer.SerializeObject("Anim Speed", &m_frameSpeed);
    serializer.Color("Start Color", &m_startColor);
    serializer.Color("End Color", &m_endColor);
    serializer.SerializeObject("Life Time", &m_lifetime);
    SerializeActions(serializer);
    // A one-time command rather than a setting: it starts false on each call and acts only when
    // reading, so saving leaves the particles alive.
    bool reset = false;
    serializer.Bool("Reset", &reset);
    if (reset && serializer.IsReading())
        Reset();
    serializer.EndSection();
}

// The list is first brought to the stored length, then each entry is given its stored kind, and
// last come the editor's create and delete choices. When writing, count and types match the list,
// so the first two steps change nothing. Entries are used without a null check, so AppendAction
// must not be given null.
void ParticleSystem::SerializeActions(Serializer& serializer)
{
    int count = GetActionCount();
    serializer.Hint("hide", nullptr);
    serializer.Int("Actions Count", &count);
    count = BoundCount("ParticleSystem::Serialize", "Actions Count", count, kMaxActions);
    if (count < GetActionCount())
        m_actions.resize(static_cast<size_t>(count));
    // Blinks serve as placeholders until their type is read. Stored types 1 and 3 read into an
    // empty list first make two blinks, which the loop replaces with Fade In and Height Wind.
    while (GetActionCount() < count)
        m_actions.push_back(ParticleActionFactory::Create(ParticleAction::kBlink));

    serializer.BeginSection("Actions", "");
    serializer.Hint("section popup", nullptr);
    for (size_t i = 0; i < m_actions.size();)
    {
        int type = m_actions[i]->GetType();
        serializer.Hint("hide", nullptr);
        serializer.Int("Action Type", &type);
        if (type != m_actions[i]->GetType())
        {
            std::unique_ptr<ParticleAction> replacement = ParticleActionFactory::Create(type);
            serializer.Hint("changed", nullptr);
            if (replacement == nullptr)
            {
                // The entry's block is read past under its old kind, so that
                // the next entry's type is not looked for inside it.
                serializer.SerializeObject(ParticleAction::kTypeNames[m_actions[i]->GetType()], m_actions[i].get());
                m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(i));
                // The next entry has moved into slot i, so the index stays as it is.
                continue;
            }
            m_actions[i] = std::move(replacement);
        }
        serializer.SerializeObject(ParticleAction::kTypeNames[m_actions[i]->GetType()], m_actions[i].get());
        ++i;
    }

    std::string createHint = "combobox [New Action]";
    for (const char* name : ParticleAction::kTypeNames)
        createHint += std::string("[") + name + "]";
    int create = 0;
    serializer.Hint(createHint.c_str(), nullptr);
    serializer.Int("Create", &create);
    // Choice 0 is the prompt, so choices run one above the types: 2 creates type 1, Fade In.
    if (create > 0 && GetActionCount() < kMaxActions)
    {
        if (std::unique_ptr<ParticleAction> action = ParticleActionFactory::Create(create - 1))
        {
            m_actions.push_back(std::move(action));
            serializer.Hint("changed", nullptr);
        }
    }

    // Built after the creation step, so an action just added is listed too. Choice 3 erases index
    // 2.
    std::string deleteHint = "combobox [Delete Action]";
    for (const auto& action : m_actions)
        deleteHint += std::string("[") + ParticleAction::kTypeNames[action->GetType()] + "]";
    int remove = 0;
    serializer.Hint(deleteHint.c_str(), nullptr);
    serializer.Int("Delete", &remove);
    if (remove > 0 && remove <= GetActionCount())
    {
        m_actions.erase(m_actions.begin() + (remove - 1));
        serializer.Hint("changed", nullptr);
    }
    serializer.EndSection();
}
