#pragma once

#include "core/Singleton.h"

// A buffer of text lines for tracing on screen. Nothing in the engine creates
// or draws it yet; it keeps the lines for whoever will.
class OnScreenTrace : public Singleton<OnScreenTrace>
{
public:
    static constexpr int kLineCount = 40;
    static constexpr int kLineLength = 160;

    OnScreenTrace();

    const char* GetLine(int index) const;
    bool IsEnabled() const { return m_enabled; }
    int GetLineIndex() const { return m_lineIndex; }

private:
    char m_lines[kLineCount][kLineLength];
    bool m_enabled = false;
    int m_lineIndex = 0;
};
