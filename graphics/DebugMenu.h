#pragma once

#include "core/Singleton.h"

#include <string>

// A small on-screen menu for developers, opened and closed with F9 in the
// engine-level states, whose entries write memory reports. It shows three
// lines around the middle of the screen: the entry above the selection, the
// selection in red and the entry below.
class DebugMenu : public Singleton<DebugMenu>
{
public:
    enum Entry : int
    {
        kDumpMemoryStats = 0,
        kPrintMemoryUsage = 1,
        kWriteHeap = 2,
        kWriteHeapUsage = 3,
        kWriteMemTrack = 4,
        kExit = 5,
        kEntryCount = 6,
    };

    // The game mapper's actions the menu answers to.
    static constexpr int kToggleAction = 34; // F9 pressed, Shift not held
    static constexpr int kUpAction = 35;
    static constexpr int kDownAction = 36;
    static constexpr int kExecuteAction = 37; // Return pressed
    // Lines are this far apart on screen.
    static constexpr float kLineSpacing = 40.0f;

    DebugMenu();
    ~DebugMenu() override;

    virtual void Render();
    virtual void Update(float seconds);
    virtual void Execute(int entry);

    // The entry's label; "" outside 0-5.
    static const char* GetEntryName(int entry);

    bool IsVisible() const { return m_visible; }
    int GetSelection() const { return m_selection; }
    // The heap-state file entry 2 named last, "" before its first use.
    const std::string& GetHeapStateFileName() const { return m_heapStateFileName; }

protected:
    // Entry 0: the heap statistics of a debug heap; this build has none.
    virtual void DumpMemoryStats() {}

private:
    bool m_visible = false;
    int m_selection = 0;
    unsigned long m_heapStateCount = 0;
    std::string m_heapStateFileName;
};
