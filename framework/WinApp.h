// The application object and the services the framework offers it.
#pragma once

#include "Wnd.h"

#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01
#define ID_HELP 0xE146

class CWinApp : public CCmdTarget
{
public:
    // The one application object of the process; the entry point finds it through AfxGetApp.
    CWinApp();
    ~CWinApp() override;

    // Called once at start-up. Registers the process with the restart manager
    // when m_dwRestartManagerSupportFlags asks for it. Returning FALSE ends the
    // application; TRUE runs its message loop.
    virtual BOOL InitInstance();

    // The message loop, until WM_QUIT; returns the exit code it carries.
    virtual int Run();

    // The window that stands for the application; set by the application.
    CWnd* m_pMainWnd = nullptr;
    // AFX_RESTART_MANAGER_SUPPORT_* flags; set in the application's constructor.
    DWORD m_dwRestartManagerSupportFlags = 0;
    // The registry key named by SetRegistryKey; nullptr until then.
    LPCWSTR m_pszRegistryKey = nullptr;

    // The framework's help command. It has no help system of its own, so it
    // tells the user, with the system's default beep, that no help is available.
    void OnHelp();

protected:
    // Names the registry key under which the application would keep its settings.
    // Records the name only: nothing is read or written there.
    void SetRegistryKey(LPCWSTR key) { m_pszRegistryKey = key; }
};

// The application object, or nullptr in a program that has none.
CWinApp* AfxGetApp();

// The module whose resources the framework loads: the executable.
inline HINSTANCE AfxGetResourceHandle()
{
    return ::GetModuleHandleW(nullptr);
}

// Dialogs of this framework host only the system's window controls, which need
// no ActiveX container: there is nothing to enable, and the call does nothing.
inline void AfxEnableControlContainer() {}

// The framework's shell services. This framework has none beyond the system's
// own, so the object carries no state; it exists for its owner's lifetime rules.
class CShellManager
{
};

// Identifies a class of the framework at run time.
struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
};
#define RUNTIME_CLASS(theClass) (&theClass::classInfo)

// The framework's visual managers. Every window of this framework keeps the
// system's native look, which is what the Windows visual manager stands for;
// choosing it as the default therefore changes nothing.
class CMFCVisualManager
{
public:
    static void SetDefaultManager(const CRuntimeClass*) {}
};

class CMFCVisualManagerWindows : public CMFCVisualManager
{
public:
    static constexpr CRuntimeClass classInfo = {"CMFCVisualManagerWindows"};
};
