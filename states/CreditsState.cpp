/*
 * Registers the credits screen as a game state and hands its five pictures, in order, with their
 * hold time to PictureSequenceState.
 */
#include "states/CreditsState.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, CreditsState)

CreditsState::CreditsState()
    : PictureSequenceState({"<PP>\\Credits\\credits_screen_PC_01.tga", "<PP>\\Credits\\credits_screen_PC_02.tga",
                            "<PP>\\Credits\\credits_screen_PC_03.tga", "<PP>\\Credits\\credits_screen_PC_04.tga",
                            "<PP>\\Credits\\credits_screen_PC_05.tga"},
                           kHoldSeconds)
{
}
