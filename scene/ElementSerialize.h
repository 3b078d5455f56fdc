#pragma once

class Serializer;

// Pieces of parameter description that several scene objects share.

// The renderer's blend functions 1..11 as the editor lists them; files hold
// the list index (the blend value minus 1).
extern const char* const kBlendHint;
// The blending words of another console's settings, kept in the files.
extern const char* const kConsoleColourHint;
extern const char* const kConsoleAlphaHint;

// The blend hint, then key holding *blend - 1; a value read back is stored
// plus 1, both held to the int range.
void SerializeBlend(Serializer& serializer, const char* key, int* blend);

// A count read from a file before it sizes anything: a value outside
// 0..limit is logged as an error naming owner and key and held to the range.
int BoundCount(const char* owner, const char* key, int count, int limit);

// Alpha testing for one draw: with a clip value above 0 the test passes
// pixels whose alpha is at least the value, and the destructor turns the
// test off again and puts the previous reference back.
class AlphaClipScope
{
public:
    explicit AlphaClipScope(int alphaClip);
    ~AlphaClipScope();
    AlphaClipScope(const AlphaClipScope&) = delete;
    AlphaClipScope& operator=(const AlphaClipScope&) = delete;

private:
    bool m_active = false;
    int m_savedReference = 0;
};
