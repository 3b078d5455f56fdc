#include "app/MainApp.h"
#include "platform/os/HeapTuning.h"

// Started from the game's root folder, the one that holds data\pc\config.txt.
int main()
{
    platform::TuneHeapForSteadyFrames();
    return CMainApp::Instance().Run();
}
