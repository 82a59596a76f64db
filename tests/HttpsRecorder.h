// For its lifetime, points the system's https handler at url_recorder.exe (built
// beside the tests), so that opening a web page records the address instead of
// starting a browser. Wine's shell reads the machine's handler, not a per-user one.
#pragma once

#include <windows.h>

#include <string>

class HttpsRecorder
{
public:
    HttpsRecorder();
    ~HttpsRecorder();
    HttpsRecorder(const HttpsRecorder&) = delete;
    HttpsRecorder& operator=(const HttpsRecorder&) = delete;

    bool IsInstalled() const { return m_installed; }

    // The addresses opened, a line each with the show state the handler was started with: the
    // shell starts the handler on its own
    // time, so this waits for the first (a bounded while), then for any more.
    std::string OpenedAddresses() const;

    // What OpenedAddresses gives after the publisher's page was opened once, in a window shown
    // normally.
    static std::string OnePublisherPageOpening();

private:
    std::string Log() const;
    std::wstring m_log;
    std::wstring m_savedHandler;
    bool m_hadHandler = false;
    bool m_installed = false;
};
