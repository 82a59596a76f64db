// The application: runs the conversion dialog as its main window, then ends.
#pragma once

#include "WinApp.h"

class CKalvorApp : public CWinApp
{
public:
    CKalvorApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CKalvorApp theApp;
