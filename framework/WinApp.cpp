#include "WinApp.h"

namespace
{

CWinApp* theApplication = nullptr;

} // namespace

CWinApp::CWinApp()
{
    theApplication = this;
}

CWinApp::~CWinApp()
{
    theApplication = nullptr;
}

CWinApp* AfxGetApp()
{
    return theApplication;
}

BOOL CWinApp::InitInstance()
{
    // After a crash, hang or update the system starts the program again, with no command line.
    if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART)
        ::RegisterApplicationRestart(nullptr, 0);
    return TRUE;
}

int CWinApp::Run()
{
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void CWinApp::OnHelp()
{
    ::MessageBeep(MB_OK);
}
