#!/usr/bin/env python3
"""The program left through its menus by the X server's keyboard (xdotool), as a user leaves it, on a
fresh X server and a copy of the design in a fresh home: File > Exit (Alt+F, Up, Return) from the
design window; and File > Close (Alt+F, Up, Up, Return), after which the main window's own File >
Exit ends the program. Each run ends with exit status 0, says nothing of a damaged heap, and takes
its work folder with it.

    menu_exit.py PROGRAM DESIGN
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import find_window, start_x_server, wait_for_end, window_name  # noqa: E402


def fail(message):
    print("menu_exit: " + message, file=sys.stderr)
    sys.exit(1)


def keys(env, window, *names):
    """Keys typed into the program's window, one after the other, each given time to be taken in."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    time.sleep(0.3)
    for name in names:
        subprocess.run(["xdotool", "key", name], env=env, check=True)
        time.sleep(0.6)


def title_without(env, window, text, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        name = window_name(env, window)
        if name and text not in name:
            return name
        time.sleep(0.25)
    return None


def run(program, design, display, close_first):
    home = tempfile.mkdtemp(prefix="corvane-exit-")
    problems = []
    try:
        copy = os.path.join(home, os.path.basename(design))
        shutil.copyfile(design, copy)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", CORVANE_HOME=home)
        env.pop("WAYLAND_DISPLAY", None)
        proc = subprocess.Popen([program, "-nologo", copy], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        name = os.path.splitext(os.path.basename(design))[0]
        window = find_window(env, name, 90)
        if not window:
            proc.kill()
            fail("no window titled with %r appeared; output:\n%s" % (name, proc.communicate()[0]))
        time.sleep(3)  # the first frames of the panes
        if not glob.glob(os.path.join(home, "cache", "work-*")):
            problems.append("no work folder while the program runs")
        if close_first:
            keys(env, window, "alt+f", "Up", "Up", "Return")
            shown = title_without(env, window, name, 30)
            if shown is None:
                problems.append("File > Close left the design window open")
            else:
                print("after Close:", shown)
        keys(env, window, "alt+f", "Up", "Return")
        out, ended = wait_for_end(proc, 60)
        if not ended:
            problems.append("File > Exit did not end the program")
        if proc.returncode != 0:
            problems.append("exit status %s" % proc.returncode)
        if "malloc" in out or "double free" in out:
            problems.append("the heap was damaged")
        left = glob.glob(os.path.join(home, "cache", "work-*"))
        if left:
            problems.append("the work folder stayed behind: %s" % left)
        if problems:
            fail(("Close, then Exit: " if close_first else "Exit: ") + "; ".join(problems) +
                 "\nprogram output:\n" + out)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        fail("usage: menu_exit.py PROGRAM DESIGN")
    if not shutil.which("xdotool"):
        fail("xdotool is not installed")
    server, display = start_x_server()
    try:
        run(sys.argv[1], sys.argv[2], display, close_first=False)
        run(sys.argv[1], sys.argv[2], display, close_first=True)
        print("menu_exit: ok")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
