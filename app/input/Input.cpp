/*
 * Passes the handheld layer's queries on to InputController and owns the mapper registered there.
 * The player argument selects the kind of query: one fixed number asks for the current value,
 * another for a fresh press.
 */
#include "app/input/Input.h"

#include "app/input/InputController.h"
#include "app/input/InputMapper.h"
#include "core/Debug.h"

namespace
{
constexpr int kHeldPlayer = -1;
constexpr int kPressedPlayer = -1001;

Input::MapperCreator g_handheldMapperCreator = nullptr;
}

void Input::SetHandheldMapperCreator(MapperCreator creator)
{
    g_handheldMapperCreator = creator;
}

Input::Input()
{
    // The creator is read only here, so one set later does not affect an existing Input.
    if (g_handheldMapperCreator != nullptr)
        m_handheldMapper.reset(g_handheldMapperCreator());
}

Input::~Input() = default;

void Input::RegisterMapper()
{
    InputController::Instance()->Init();
    if (m_handheldMapper == nullptr)
    {
        DebugWarning("Input::RegisterMapper: no handheld input mapper\n");
        return;
    }
    // The controller keeps a plain pointer, so UnregisterMapper must run before this Input is
    // destroyed.
    InputController::Instance()->RegisterInputMapper(m_handheldMapper.get());
}

void Input::UnregisterMapper()
{
    if (m_handheldMapper != nullptr)
        InputController::Instance()->UnregisterInputMapper(m_handheldMapper.get());
}

void Input::Update(float /*seconds*/)
{
}

float Input::GetValue(int action)
{
    return InputController::Instance()->GetValue(action, kHeldPlayer);
}

bool Input::WasPressed(int action)
{
    return InputController::Instance()->GetValue(action, kPressedPlayer) != 0.0f;
}

bool Input::IsDown(int action)
{
    return GetValue(action) != 0.0f;
}

bool Input::IsUp(int action)
{
    return GetValue(action) == 0.0f;
}

char Input::GetTypedChar()
{
    return InputController::Instance()->GetTypedChar();
}
