#pragma once

#include <string>
#include <vector>

// Modal message boxes with an OK button. Every box goes through one sink:
// a real window for a person, a recording sink in tests and headless runs so
// that an alert never waits for a click nobody will make.
namespace platform
{
struct MessageBoxRecord
{
    std::string caption;
    std::string text;
};

using MessageBoxSink = void (*)(const char* caption, const char* text);

// Shows the box through the current sink; returns when it is closed.
void ShowMessageBox(const char* caption, const char* text);

// Replaces the sink; null restores the default, which records the box (and
// writes it to stderr) when headless and otherwise shows an SDL message box.
void SetMessageBoxSink(MessageBoxSink sink);

// True when no person can answer a box: PURRWOOF_HEADLESS=1, an offscreen or
// dummy SDL video driver, or no display to open a window on.
bool IsHeadless();

// The boxes the default sink recorded while headless, oldest first.
const std::vector<MessageBoxRecord>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();
}
