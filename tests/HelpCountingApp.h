// An application object whose help command (ID_HELP) is counted instead of answered.
#pragma once

#include "WinApp.h"

class HelpCountingApp : public CWinApp
{
public:
    int helpRequests = 0;
    void OnCountedHelp() { ++helpRequests; }

    DECLARE_MESSAGE_MAP()
};
