#include "WinApp.h"

// The program's entry point: everything the program does starts from its application object.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->InitInstance())
        return 0;
    return app->Run();
}
