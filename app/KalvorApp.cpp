#include "KalvorApp.h"

#include "KalvorDlg.h"

#include <commctrl.h>
#include <new>

BEGIN_MESSAGE_MAP(CKalvorApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CKalvorApp theApp;

CKalvorApp::CKalvorApp()
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CKalvorApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    // Without memory for it the program goes on without a shell manager.
    CShellManager* shellManager = new (std::nothrow) CShellManager;

    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));

    SetRegistryKey(L"アプリケーション ウィザードで生成されたローカル アプリケーション");

    CKalvorDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();

    delete shellManager;
    m_pMainWnd = nullptr;

    // The dialog has ended: end the application rather than run a message loop.
    return FALSE;
}
