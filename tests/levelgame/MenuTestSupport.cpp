/*
 * Registers MenuProbe once, so that test screens can use it.
 */
#include "MenuTestSupport.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuProbe)
