/*
 * Registers SceneTestLevel as a game state that is found by its name.
 */
#include "SceneLevel.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, SceneTestLevel)
