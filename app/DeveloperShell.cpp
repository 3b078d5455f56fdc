/*
 * Keeps the one creator function that Register stores and Get returns, null until something
 * registers.
 */
#include "app/DeveloperShell.h"

namespace
{
DeveloperShellCreator& Creator()
{
    static DeveloperShellCreator creator = nullptr;
    return creator;
}
}

namespace DeveloperShellHook
{
bool Register(DeveloperShellCreator creator)
{
    Creator() = creator;
    return true;
}

DeveloperShellCreator Get()
{
    return Creator();
}
}
