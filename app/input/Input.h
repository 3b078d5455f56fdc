#pragma once

#include "core/Singleton.h"

#include <memory>

class InputMapper;

// Holds the handheld input mapper and gives the handheld layer its input
// queries (always for player -1). The mapper's class lives in the game
// framework, above this library: the framework hands its creator over at
// static registration with SetHandheldMapperCreator.
class Input : public Singleton<Input>
{
public:
    using MapperCreator = InputMapper* (*)();

    // Must be called before the first Input::Instance.
    static void SetHandheldMapperCreator(MapperCreator creator);

    Input();
    ~Input() override;

    // Starts the input controller and registers the handheld mapper with it.
    void RegisterMapper();
    void UnregisterMapper();
    void Update(float seconds);

    // Null when no creator was handed over.
    InputMapper* GetHandheldMapper() const { return m_handheldMapper.get(); }

    static float GetValue(int action);
    // The "pressed" mode: player -1001 asks for the frame the button went down.
    static bool WasPressed(int action);
    static bool IsDown(int action);
    static bool IsUp(int action);
    // A Windows-1252 byte: compare as unsigned char.
    static char GetTypedChar();

private:
    std::unique_ptr<InputMapper> m_handheldMapper;
};
