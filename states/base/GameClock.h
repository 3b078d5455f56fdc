#pragma once

// The game day as the activity states run it: one game minute with the pet's
// decay per 4/3 s of real time where game time runs, and the box the time
// of day or the pet's state calls for.
class GameClock
{
public:
    static constexpr float kSecondsPerGameMinute = 4.0f / 3.0f;
    static constexpr int kDayEndMinutes = 1080;
    static constexpr int kNoWarningLocation = -1;

    // A message box to open: text keys of the title and body (the body is
    // formatted with the pet's name for a pet warning), the state it leads
    // to and the location a pet warning points to.
    struct Box
    {
        const char* title = nullptr;
        const char* body = nullptr;
        const char* nextState = nullptr;
        int warningLocation = kNoWarningLocation;

        bool IsOpen() const { return title != nullptr; }
        bool IsPetWarning() const { return warningLocation != kNoWarningLocation; }
    };

    // Adds the play time; once 4/3 s have gathered, one game minute passes
    // where the state's location lets game time run (none elsewhere). Returns
    // the minutes passed.
    int Advance(float seconds, const char* stateName);
    float GetClockTime() const { return m_clockTime; }

    // The end of the day, else the first pet warning that applies where
    // warnings are allowed (ill, low health, energy, repletion); none
    // otherwise.
    static Box FindBox();

private:
    float m_clockTime = 0.0f;
};
