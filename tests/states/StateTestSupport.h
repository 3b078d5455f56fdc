#pragma once

#include "tests/harness/ScreenHarness.h"

#include "core/MainProgram.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/Animation.h"
#include "framework/Card.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/NDSCameraManager.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/ScrollElement.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "pet/ProgramStartup.h"
#include "platform/audio/SoundBuffer.h"
#include "states/base/BaseState.h"
#include "states/base/IsoState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

// The screens of the house on the built game root with a fresh career: a
// healthy dog that no warning bothers, at 14:00 of day 0.
inline ScreenHarness::Options HouseScreenOptions()
{
    ScreenHarness::Options options;
    options.root = ScreenHarness::Root::Game;
    options.resets = {[] { GameData::DestroyInstance(); },      [] { PetBehaviour::DestroyInstance(); },
                      [] { Pet::DestroyInstance(); },           [] { Avatar::DestroyInstance(); },
                      [] { AnimationManager::DestroyInstance(); }, [] { NDSCameraManager::DestroyInstance(); }};
    return options;
}

// A whole start of the program in a window of the given size: the house's
// singletons and the save device made afresh, as a new start of the program
// makes them; on the root of an earlier start (its saves) when one is named.
inline ScreenHarness::Options ProgramStartOptions(int width, int height, const std::string& existingRoot)
{
    ScreenHarness::Options options = HouseScreenOptions();
    options.width = width;
    options.height = height;
    options.existingRoot = existingRoot;
    options.resets.push_back([] { Card::DestroyInstance(); });
    return options;
}

inline void MakeHealthyPet()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    for (int type = 0; type < kPropertyAbility; ++type)
        pet->GetProperty(type)->SetValue(40000);
    std::fill(std::begin(pet->emergencyThresholds), std::end(pet->emergencyThresholds), 10000);
    pet->illness = kIllnessNone;
    GameData::Instance()->SetTime(14, 0);
}

// The stylus over the middle of a sprite's frame.
inline Sprite::Point SpriteCentre(const Sprite* sprite)
{
    int anchor[2] = {};
    sprite->GetAnchor(anchor);
    return {sprite->x - anchor[0] + sprite->frameWidth / 2, sprite->y - anchor[1] + sprite->frameHeight / 2};
}

// The stylus over the middle of a button's frame.
inline Sprite::Point ButtonCentre(const Button* button)
{
    return SpriteCentre(button->GetSprite());
}

// A tap on the button's middle and one more frame for what it starts.
inline void ClickButton(ScreenHarness& harness, const Button* button)
{
    const Sprite::Point at = ButtonCentre(button);
    harness.Tap(at.x, at.y);
    harness.Step();
}

// Switches to the named state, the one running included, and runs until the
// switch has been taken. The switch is pending from the request on and
// cleared when the new state takes over; comparing state pointers would not
// do, as a new state may well sit at the old one's address. arg: what the
// switch hands the new state (an arena's walk).
inline bool EnterState(ScreenHarness& harness, const char* name, int maxSteps = 300, int arg = 0)
{
    SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, arg);
    if (harness.PendingState() != name)
        return false;
    return harness.RunUntil([&] { return harness.PendingState().empty() && harness.CurrentState() == name; },
                            maxSteps);
}

// The map pixel of a top-down play field that the last picture shows under
// the avatar's feet: the models are drawn through the camera, the ground by
// the tile map's scroll.
inline std::pair<int, int> DrawnAvatarMapPixel(const IsoState& state)
{
    const Vector3& feet = Avatar::Instance()->GetPosition();
    int screen[2] = {};
    NDSCameraManager::Instance()->WorldToScreenRounded(feet.x, feet.y, feet.z, screen);
    int scrollX = 0;
    int scrollY = 0;
    if (state.GetTileMap() != nullptr)
        state.GetTileMap()->GetScroll(scrollX, scrollY);
    return {screen[0] + scrollX, screen[1] + scrollY};
}

template <typename State>
State* CurrentStateAs()
{
    return dynamic_cast<State*>(MainProgram::Instance()->GetCurrentState());
}

// Hands the state a scene text as its scene file would be handed: false, and
// a failed expectation, when the text is no XML.
inline bool LoadSceneText(BaseState& state, const std::string& text)
{
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.ParseText(text.c_str(), static_cast<int>(text.size()));
    EXPECT_NE(root, nullptr) << text;
    if (root == nullptr)
        return false;
    state.LoadScene(root.get());
    return true;
}

// Where a sound's buffer is playing: 0 for a voice without one. A sound that
// plays on moves it from frame to frame; one started afresh each frame stays
// at its first moment.
inline uint32_t PlayCursor(const SoundVoice* voice)
{
    uint32_t play = 0;
    uint32_t write = 0;
    if (voice == nullptr || voice->GetBuffer() == nullptr ||
        voice->GetBuffer()->GetCurrentPosition(&play, &write) != platform::audio::kOk)
        return 0;
    return play;
}

// How far the pet's animation has played; -1 when it is not loaded.
inline float PetAnimationTime(int id)
{
    const Animation* animation = AnimationManager::Instance()->GetPetAnimation(id);
    return animation != nullptr ? animation->GetTime() : -1.0f;
}

// Whether a texture read from a file whose path holds the text is loaded.
inline bool TextureLoadedFrom(const std::string& pathPart)
{
    const auto& textures = TextureManager::Instance()->GetTextures();
    return std::any_of(textures.begin(), textures.end(), [&](const Texture* texture) {
        return texture->GetFilePath().find(pathPart) != std::string::npos;
    });
}

// The pet stands at the screen's scene position, turned by its scene (a
// turn the test's scene gives, so never the identity).
inline void ExpectPetPlacedByScene(const BaseState& state, float x, float y, float z)
{
    const Vector3& position = Pet::Instance()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, x);
    EXPECT_FLOAT_EQ(position.y, y);
    EXPECT_FLOAT_EQ(position.z, z);
    const Quaternion& turn = state.GetScene().worldRotation;
    EXPECT_NE(turn, kIdentityQuaternion);
    EXPECT_EQ(Pet::Instance()->GetOrientation(), turn);
}
