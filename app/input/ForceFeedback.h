#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

// Rumble for the controllers. The game switches it off while paused; no
// controller is driven on this platform, so the switch is only remembered.
class ForceFeedback : public Singleton<ForceFeedback>, public Object
{
public:
    static constexpr int kPlayers = 2;

    void SetActive(bool active) { m_enabled = active; }
    bool IsActive() const { return m_enabled; }

    void SetPlayerEnabled(int player, bool enabled);
    bool IsPlayerEnabled(int player) const;

private:
    bool m_enabled = true;
    bool m_playerEnabled[kPlayers] = {};
};
