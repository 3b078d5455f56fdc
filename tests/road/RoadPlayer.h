#pragma once

#include "tests/harness/ScreenHarness.h"

#include <functional>
#include <string>

class Button;
class InfoBox;
class PcMenuBar;
class Sprite;

// Plays the game through the screen harness the way a person does: it looks
// where a button is drawn and clicks there, presses keys, waits for screens,
// and keeps a numbered screenshot of each screen it reaches. It never sets a
// screen's state itself; what it reads of the screens is where things are
// and what they show.
class RoadPlayer
{
public:
    // A step of waiting: long enough to keep the road quick, short enough
    // that every fade and animation still runs through its phases.
    static constexpr float kWait = 0.1f;

    // Screenshots are numbered on from firstShot, so that a second start of
    // the program continues the first one's series.
    RoadPlayer(ScreenHarness& harness, std::string screenshotFolder, int firstShot = 1);

    ScreenHarness& Harness() { return m_harness; }

    // Waits until the named screen runs with no switch pending (the fade in
    // done); false when it did not come within the seconds.
    bool Reach(const std::string& state, float seconds = 10.0f);
    // Waits until the condition holds; false when it did not within the seconds.
    bool WaitUntil(const std::function<bool()>& condition, float seconds);
    void Wait(float seconds);
    // One frame of the fixed clock.
    void Step() { m_harness.Step(); }

    // A click in the middle of the button as drawn; false when the button is
    // nowhere on the screen.
    bool Click(Button* button);
    // A click in the middle of a picture the screen takes clicks on.
    bool Click(const Sprite* picture);
    // The mouse resting over the button without a click.
    bool Hover(Button* button);
    // A click on a side menu's entry, first scrolling it into view with the
    // menu's arrow the way a player has to.
    bool ChooseEntry(PcMenuBar* menu, int entry);
    bool HoverEntry(PcMenuBar* menu, int entry);
    // Waits until the info box has come to rest showing its OK button.
    bool WaitForOk(const InfoBox* box, float seconds = 3.0f);
    void PressKey(int code);
    void Type(const std::string& capitals);

    // The picture of the last frame as "<folder>/NN-<name>.tga", numbered in
    // the order the road takes.
    bool Shoot(const std::string& name);
    int NextShot() const { return m_nextShot; }

private:
    // The middle of the virtual-screen area where the button takes the
    // stylus, or false when there is none.
    static bool Centre(const std::function<bool(int, int)>& takes, int* x, int* y);
    bool TapCentre(const std::function<bool(int, int)>& takes);
    bool ScrollIntoView(PcMenuBar* menu, int entry);

    ScreenHarness& m_harness;
    std::string m_folder;
    int m_nextShot = 1;
};
