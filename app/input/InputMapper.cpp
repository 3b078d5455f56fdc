/*
 * Gives mappers that take no text a default answer of 0.
 */
#include "app/input/InputMapper.h"

char InputMapper::GetTypedChar()
{
    return 0;
}
