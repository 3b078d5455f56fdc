#include "framework/Animation.h"

#include "framework/Locator.h"
#include "framework/Model.h"
#include "graphics/BlendClump.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFramesPerSecond = 15.0f;
constexpr float kSecondsPerFrame = 0.06666667f;
}

float SecondsToFrames(float seconds)
{
    return seconds * kFramesPerSecond;
}

float FramesToSeconds(float frames)
{
    return frames * kSecondsPerFrame;
}

Animation::~Animation()
{
    // A model may list the animation more than once; each user entry is one.
    std::vector<Model*> users;
    users.swap(m_users);
    for (Model* model : users)
        model->ForgetAnimation(this);
    std::vector<Locator*> locators;
    locators.swap(m_locators);
    for (Locator* locator : locators)
        locator->m_animation = nullptr;
}

bool Animation::Load(Model* model, const char* file, int kind)
{
    m_model = model;
    BlendClump* clump = model != nullptr ? model->GetClump() : nullptr;
    if (clump == nullptr || file == nullptr || !clump->AddAnimation(file, kind == kAnimationAdded))
        return false;
    m_index = clump->GetAnimationCount() - 1;
    m_time = 0.0f;
    m_duration = clump->GetAnimationDuration(m_index);
    m_mode = kind;
    return true;
}

void Animation::Restart()
{
    m_time = 0.0f;
    m_finished = false;
    m_overshoot = 0.0f;
}

void Animation::Update(float seconds)
{
    m_finished = false;
    m_overshoot = 0.0f;
    if (m_mode == kAnimationRootMotion)
    {
        UpdateRootMotion(seconds);
        return;
    }
    m_time += seconds;
    if (m_time < m_duration)
        return;
    m_overshoot = m_time - m_duration;
    if (!m_loop)
        m_time = m_duration;
    else if (m_duration <= 0.0f)
        m_time = 0.0f;
    else
        m_time = std::fmod(m_time, m_duration);
    m_finished = true;
}

Vector3 Animation::PosedPosition(BlendClump& clump, float time) const
{
    clump.SetAnimation(m_index, time);
    clump.Update(0.0f);
    return clump.GetWorldPosition();
}

void Animation::UpdateRootMotion(float seconds)
{
    m_rootMotion = Vector3();
    BlendClump* clump = m_model != nullptr ? m_model->GetClump() : nullptr;
    if (clump == nullptr)
    {
        m_time = m_duration <= 0.0f ? 0.0f : std::min(m_time + seconds, m_duration);
        return;
    }
    Vector3 start = PosedPosition(*clump, m_time);
    m_time += seconds;
    if (m_time >= m_duration)
    {
        if (!m_loop)
            m_time = m_duration;
        else if (m_duration <= 0.0f)
            m_time = 0.0f;
        else
        {
            // Each lap adds the whole way to the end, then starts afresh. The
            // laps are counted rather than taken one by one: a tiny length
            // read from a file would otherwise never let the loop end.
            const float wrapped = std::fmod(m_time, m_duration);
            const double laps =
                std::max(1.0, std::round((static_cast<double>(m_time) - wrapped) / static_cast<double>(m_duration)));
            m_time = wrapped;
            const Vector3 end = PosedPosition(*clump, m_duration);
            const Vector3 first = PosedPosition(*clump, 0.0f);
            m_rootMotion = (end - start) + (end - first) * static_cast<float>(laps - 1.0);
            start = first;
        }
    }
    const Vector3 now = PosedPosition(*clump, m_time);
    m_rootMotion = m_rootMotion + (now - start);
}

void Animation::RemoveUser(Model* model)
{
    const auto it = std::find(m_users.begin(), m_users.end(), model);
    if (it != m_users.end())
        m_users.erase(it);
}

void Animation::RemoveLocator(Locator* locator)
{
    m_locators.erase(std::remove(m_locators.begin(), m_locators.end(), locator), m_locators.end());
}
