#include "graphics/DebugMenu.h"

#include "app/input/InputController.h"
#include "core/Color.h"
#include "core/MemTrack.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"

#include <cstdio>

namespace
{
// Entry 2 names the program that reads the heap-state files it writes.
const char* const kEntryNames[DebugMenu::kEntryCount] = {
    "Dump Memory Stats", "Print Memory Usage", "Write Heap (HeapView)", "Write Memory usage (HEAP)",
    "Write MemTrack",    "Exit",
};
const char* const kMenuFont = "HUDwhite";
const Color kSelectedColour{1.0f, 0.0f, 0.0f, 1.0f};
const Color kEntryColour{1.0f, 1.0f, 1.0f, 1.0f};

int WrapEntry(int entry)
{
    return (entry % DebugMenu::kEntryCount + DebugMenu::kEntryCount) % DebugMenu::kEntryCount;
}
}

DebugMenu::DebugMenu() = default;

DebugMenu::~DebugMenu() = default;

const char* DebugMenu::GetEntryName(int entry)
{
    return entry >= 0 && entry < kEntryCount ? kEntryNames[entry] : "";
}

void DebugMenu::Update(float /*seconds*/)
{
    InputController* input = InputController::Instance();
    if (input->GetValue(kToggleAction, -1) != 0.0f)
        m_visible = !m_visible;
    if (!m_visible)
        return;
    if (input->GetValue(kUpAction, -1) != 0.0f)
        m_selection = WrapEntry(m_selection - 1);
    if (input->GetValue(kDownAction, -1) != 0.0f)
        m_selection = WrapEntry(m_selection + 1);
    if (input->GetValue(kExecuteAction, -1) != 0.0f)
        Execute(m_selection);
}

void DebugMenu::Render()
{
    if (!m_visible)
        return;
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    const float height = camera->GetHeight();

    TextDisplay* display = TextDisplay::Instance();
    // The display-wide settings are not part of the style: put back what the
    // caller had, so the menu never changes how the next text is drawn.
    const float scaleX = display->GetDisplayScaleX();
    const float scaleY = display->GetDisplayScaleY();
    const TextAlign align = display->GetDefaultHAlign();
    display->PushStyle();
    display->SetFont(kMenuFont);
    display->SetDisplayScale(1.0f, 1.0f);
    display->SetDefaultHAlign(kTextAlignCentre);
    for (int offset = -1; offset <= 1; ++offset)
    {
        TextStyle style = display->GetStyle();
        style.topColour = offset == 0 ? kSelectedColour : kEntryColour;
        style.bottomColour = style.topColour;
        display->SetStyle(style);
        display->PrintAt(kEntryNames[WrapEntry(m_selection + offset)], 0.0f,
                         static_cast<float>(offset) * kLineSpacing + height * 0.5f);
    }
    display->PopStyle();
    display->SetDisplayScale(scaleX, scaleY);
    display->SetDefaultHAlign(align);
}

void DebugMenu::Execute(int entry)
{
    switch (entry)
    {
    case kDumpMemoryStats:
        DumpMemoryStats();
        break;
    case kWriteHeap:
    {
        // The name is taken even though, without a debug heap, no heap state
        // is written there: the numbering stays that of the uses.
        char name[32];
        std::snprintf(name, sizeof(name), "HeapState%03lu.hep", m_heapStateCount++);
        m_heapStateFileName = name;
        break;
    }
    case kWriteMemTrack:
        MemTrack::Instance()->WriteCsv(-1);
        break;
    case kExit:
        m_visible = false;
        break;
    default:
        // "Print Memory Usage" and the heap walk need a debug heap, which
        // this build does not have.
        break;
    }
}
