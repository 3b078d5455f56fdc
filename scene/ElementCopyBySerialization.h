#pragma once

class GameElement;

// Copies the parameters of one element into another by writing them as
// settings text in memory and reading that text back; the whole text is
// copied, however long. False when the text cannot be held.
bool ElementCopyBySerialization(GameElement* source, GameElement* target);
