/*
 * Registers the demo's end screen and picks its one picture at construction: the German one for
 * language 0, otherwise the English one.
 */
#include "states/DemoEndState.h"

#include "pet/GameData.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, DemoEndState)

namespace
{
constexpr int kGerman = 0;

const char* EndPicture()
{
    return GameData::Instance()->GetLanguage() == kGerman ? "<PP>\\Demo\\endscreen_de.tga"
                                                           : "<PP>\\Demo\\endscreen_en.tga";
}
}

DemoEndState::DemoEndState() : PictureSequenceState({EndPicture()}, kHoldSeconds) {}
