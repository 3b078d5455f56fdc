/*
 * Stores an enable flag per player; out-of-range numbers are ignored and read as disabled.
 */
#include "app/input/ForceFeedback.h"

void ForceFeedback::SetPlayerEnabled(int player, bool enabled)
{
    if (player >= 0 && player < kPlayers)
        m_playerEnabled[player] = enabled;
}

bool ForceFeedback::IsPlayerEnabled(int player) const
{
    return player >= 0 && player < kPlayers && m_playerEnabled[player];
}
