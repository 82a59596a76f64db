#!/usr/bin/env python3
"""Runs a command and counts the beeps the X display hears meanwhile; fails unless they are as many
as expected.
  count-bells.py EXPECTED COMMAND...   (the display is the Wine session's: KALVOR_WINE_DIR)
A wrong count fails as the one case that the command's --gtest_filter names.

A Windows program under Wine beeps (MessageBeep, or the system's answer to a key nobody took) by
ringing the X display's bell, which the display's keyboard extension (XKB) reports to every client
that asked for it. Wine sends the bell with its next drawing: the program draws after its beeps.
"""
import ctypes
import os
import select
import subprocess
import sys
import time
from pathlib import Path

XKB_USE_CORE_KEYBOARD = 0x100
XKB_BELL_NOTIFY = 8


class XkbAnyEvent(ctypes.Structure):
    """The head of every event of the keyboard extension, as Xlib lays it out."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("time", ctypes.c_ulong), ("xkb_type", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("xkb", XkbAnyEvent), ("pad", ctypes.c_long * 24)]


class Display:
    """An Xlib connection that hears the display's bells."""

    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for function in ("XFlush", "XPending", "XConnectionNumber", "XCloseDisplay"):
            getattr(self.x11, function).argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        self.x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(name.encode())
        if not self.display:
            sys.exit(f"count-bells: cannot open the display {name}")
        opcode, self.event_base, error, major, minor = (ctypes.c_int() for _ in range(5))
        major.value, minor.value = 1, 0
        if not self.x11.XkbQueryExtension(self.display, *(ctypes.byref(v) for v in
                                                          (opcode, self.event_base, error, major, minor))):
            sys.exit(f"count-bells: the display {name} has no keyboard extension (XKB) to report bells")
        mask = 1 << XKB_BELL_NOTIFY
        self.x11.XkbSelectEvents(self.display, XKB_USE_CORE_KEYBOARD, mask, mask)
        self.x11.XFlush(self.display)
        self.bells = 0

    def listen(self, seconds):
        """Counts the bells reported within `seconds`."""
        event = XEvent()
        end = time.monotonic() + seconds
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.xkb.type == self.event_base.value and event.xkb.xkb_type == XKB_BELL_NOTIFY:
                    self.bells += 1
            left = end - time.monotonic()
            if left <= 0:
                return
            select.select([self.x11.XConnectionNumber(self.display)], [], [], min(left, 0.1))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    expected = int(sys.argv[1])
    session = Path(os.environ["KALVOR_WINE_DIR"])
    # How much slower the session runs than this machine (the build writes it): the bound of the wait.
    settings = dict(line.split("=", 1) for line in (session / "settings.sh").read_text().split())
    slowdown = int(settings.get("KALVOR_SLOWDOWN", "1"))
    display = Display((session / "display").read_text().strip())
    program = subprocess.Popen(sys.argv[2:])
    while program.poll() is None:
        display.listen(0.1)
    # Requests the program sent before it ended are still on their way through the server.
    display.listen(1.0 * slowdown)
    if display.bells != expected:
        print(f"{failure_heading(sys.argv[2:])}the display heard {display.bells} beeps where {expected} were expected")
        return 1
    print(f"count-bells: the display heard {display.bells} beeps, as expected")
    return program.returncode


def failure_heading(command):
    """The one GoogleTest case the command runs (its filter), written as GoogleTest reports a failing
    case, so that the fault lane reads the count as that case's failure; without one, this script."""
    cases = [argument.split("=", 1)[1] for argument in command if argument.startswith("--gtest_filter=")]
    single = len(cases) == 1 and not any(mark in cases[0] for mark in "*?:-")
    return f"[  FAILED  ] {cases[0]}: " if single else "count-bells: "

if __name__ == "__main__":
    sys.exit(main())
