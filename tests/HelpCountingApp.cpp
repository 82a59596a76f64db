/*
 * Maps ID_HELP to the counter; unmatched messages fall through to CWinApp's map.
 */
#include "HelpCountingApp.h"

BEGIN_MESSAGE_MAP(HelpCountingApp, CWinApp)
ON_COMMAND(ID_HELP, &HelpCountingApp::OnCountedHelp)
END_MESSAGE_MAP()
