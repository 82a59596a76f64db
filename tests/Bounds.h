// Every wait of the tests is bounded. A bound is what this machine needs, with room to spare;
// where the tests run emulated, the session's settings give KALVOR_SLOWDOWN (scripts/wine-env.sh)
// and every bound widens by it.
#pragma once

#include "TestSupport.h"

#include <windows.h>

// How many times slower than this machine the tests run here: 1 unless the session says otherwise.
inline DWORD Slowdown()
{
    const long value = NumberFromEnvironment("KALVOR_SLOWDOWN", 1);
    return value > 1 ? static_cast<DWORD>(value) : 1;
}

// What any single step of a program under test may take on this machine: starting, answering,
// ending, asking the shell to open an address.
constexpr DWORD kStepMs = 20000;

// A wait of `milliseconds` on this machine, widened by the slowdown.
inline DWORD Bound(DWORD milliseconds)
{
    return milliseconds * Slowdown();
}

// Polls `done` until it holds or Bound(milliseconds) has passed; returns whether it held.
template <class Condition> bool Await(Condition done, DWORD milliseconds)
{
    const DWORD start = ::GetTickCount();
    while (!done())
    {
        if (::GetTickCount() - start >= Bound(milliseconds))
            return done();
        ::Sleep(50);
    }
    return true;
}
