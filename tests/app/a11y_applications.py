#!/usr/bin/python3
"""The program as the screen reader's bus lists it, on a desktop whose toolkit theme is GTK's:
one application named after the program, with its window in it, and no other of that name
(GTK's own bridge registered an empty one beside it).

Run inside tests/ui/a11y_session.sh: a11y_applications.py PROGRAM. Exits 77 (skipped) without
the GObject bindings of AT-SPI."""
import os
import subprocess
import sys
import time

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError):
    print("SKIP: python3-gi with AT-SPI (gir1.2-atspi-2.0) is not installed")
    sys.exit(77)


def applications(name):
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_name() == name:
            found.append(application.get_child_count())
    return found


def main():
    program = sys.argv[1]
    environment = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME", LC_ALL="C.UTF-8")
    environment.pop("QT_QPA_PLATFORMTHEME", None)
    environment.pop("NO_AT_BRIDGE", None)
    child = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL)
    try:
        # Until the program's window is listed; then a moment for a second registration.
        found = []
        for _ in range(100):
            found = applications(os.path.basename(program))
            if any(children > 0 for children in found):
                break
            time.sleep(0.1)
        time.sleep(1)
        found = applications(os.path.basename(program))
    finally:
        child.terminate()
        child.wait(timeout=20)
    if found != [1]:
        print(f"FAIL: applications named after the program (their children): {found}, expected [1]")
        return 1
    print("PASS: one application, with its window")
    return 0


sys.exit(main())
