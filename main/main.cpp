#include "app/MainApp.h"

// Started from the game's root folder, the one that holds data\pc\config.txt.
int main()
{
    return CMainApp::Instance().Run();
}
