/*
 * Creates the save memory with the card and frees it again.
 */
#include "framework/Card.h"

Card::Card()
    : m_memory(std::make_unique<EepromMemory>())
{
}

Card::~Card() = default;
