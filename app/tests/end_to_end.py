#!/usr/bin/env python3
"""The program as a user starts it: on a design, under a fresh X server (Xvfb, xcb platform). Waits
until the title names the design, takes a screenshot of the screen, finds one group of drawn pixels
per pattern piece in the layout pane, the 2D pane drawn above it and the model in the 3D pane, then closes the window as a window
manager's close button does and expects exit status 0 without a question.

    end_to_end.py PROGRAM DESIGN PIECES [SCREENSHOT]

DESIGN "" starts without a design; PIECES "any" checks the title, the screenshot and the close only.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image


def fail(message):
    print("end_to_end: " + message, file=sys.stderr)
    sys.exit(1)


def start_x_server():
    if not shutil.which("Xvfb"):
        fail("Xvfb is not installed (package xvfb)")
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return server, ":" + number


def find_window(env, text, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", text], env=env, capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.25)
    return None


def window_name(env, window):
    return subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True, text=True).stdout.strip()


def opener_stand_in(folder):
    """A stand-in for the desktop's opener (xdg-open) in folder/bin, which writes its arguments one a
    line into folder/opened.txt; returns (bin folder, that file)."""
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    log = os.path.join(folder, "opened.txt")
    opener = os.path.join(bin_dir, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\" >> '%s'; done\n" % log)
    os.chmod(opener, 0o755)
    return bin_dir, log


def opened_after(log, timeout=20):
    """What the stand-in opener was given, once it was called (empty when it was not), and the record
    cleared for the next call."""
    deadline = time.time() + timeout
    while time.time() < deadline and not os.path.exists(log):
        time.sleep(0.1)
    time.sleep(0.3)
    if not os.path.exists(log):
        return []
    with open(log) as f:
        opened = f.read().splitlines()
    os.remove(log)
    return opened


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(display_name, window):
    """Sends WM_DELETE_WINDOW, the message of a window manager's close button."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display_name.encode())
    if not dpy:
        fail("cannot open the X display")
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(window)
    ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(ev))
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)


def wait_for_end(proc, timeout=30):
    """Waits for the program to end: its output, and whether it ended by itself (else it is killed)."""
    try:
        return proc.communicate(timeout=timeout)[0] or "", True
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.communicate()[0] or "", False


def close_and_wait(display_name, window, proc, timeout=30):
    """Asks the window to close as a window manager's close button does and waits for the program to
    end: its output, and whether it ended by itself (else it is killed)."""
    ask_to_close(display_name, window)
    return wait_for_end(proc, timeout)


def panes(image):
    """The panes of the design window: column runs of the client area between splitter bars, a bar
    being a column of one flat colour from the top to the bottom of the client area."""
    w, h = image.size
    px = image.load()
    # The client area: the rows between the toolbars and the status bar, found as the longest run of
    # rows whose middle pixels are not all the frame's face colour (the nested splitter's bar crosses
    # the right column, the 3D pane's column goes on beside it).
    face = px[w - 1, h - 1]
    rows = [y for y in range(h) if any(px[x, y] != face for x in (w // 8, w // 3, w // 2))]
    top, bottom = (rows[0], rows[-1]) if rows else (0, h - 1)
    # Trim to the largest block of such rows.
    best, start = (0, 0, -1), None
    prev = None
    for y in rows + [None]:
        if start is None:
            start = y
        elif y is None or y != prev + 1:
            if prev - start > best[2] - best[1]:
                best = (0, start, prev)
            start = y
        prev = y
    top, bottom = best[1] + 2, best[2] - 2
    bars = []
    for x in range(w):
        c = px[x, top]
        if all(px[x, y] == c for y in range(top, bottom, 7)) and c == face:
            bars.append(x)
    runs, x0 = [], 0
    for x in bars + [w]:
        if x - x0 > 40:
            runs.append((x0, top, x, bottom))
        x0 = x + 1
    return runs


def stacked(image, box):
    """The panes one above the other in box: row runs between rows of the frame's face colour (the
    nested splitter's bar)."""
    x0, y0, x1, y1 = box
    px = image.load()
    face = px[image.size[0] - 1, image.size[1] - 1]
    xs = range(x0 + 8, x1 - 8, 5)
    # Most of the row: the bar's arrow button sits in its middle.
    bars = [y for y in range(y0, y1) if sum(px[x, y] == face for x in xs) > 0.8 * len(xs)]
    runs, start = [], y0
    for y in bars + [y1]:
        if y - start > 40:
            runs.append((x0, start, x1, y))
        start = y + 1
    return runs


def groups(image, box):
    """Groups of non-background pixels in box: connected pixels, then groups lying inside another
    group's bounding box joined to it (a piece's texts and seam line inside its outline). Groups
    along the box's edge (rulers, frames) do not count."""
    x0, y0, x1, y1 = box
    px = image.load()
    from collections import Counter
    bg = Counter(px[x, y] for x in range(x0, x1, 3) for y in range(y0, y1, 3)).most_common(1)[0][0]
    w, h = x1 - x0, y1 - y0
    step = 1
    gw, gh = (w + step - 1) // step, (h + step - 1) // step
    ink = [[False] * gw for _ in range(gh)]
    for gy in range(gh):
        for gx in range(gw):
            for dy in range(step):
                for dx in range(step):
                    x, y = x0 + gx * step + dx, y0 + gy * step + dy
                    if x < x1 and y < y1 and sum(abs(a - b) for a, b in zip(px[x, y][:3], bg[:3])) > 60:
                        ink[gy][gx] = True
    seen = [[False] * gw for _ in range(gh)]
    boxes = []
    for gy in range(gh):
        for gx in range(gw):
            if not ink[gy][gx] or seen[gy][gx]:
                continue
            stack, bx0, by0, bx1, by1, n = [(gx, gy)], gx, gy, gx, gy, 0
            seen[gy][gx] = True
            while stack:
                cx, cy = stack.pop()
                n += 1
                bx0, by0, bx1, by1 = min(bx0, cx), min(by0, cy), max(bx1, cx), max(by1, cy)
                for nx in range(cx - 1, cx + 2):
                    for ny in range(cy - 1, cy + 2):
                        if 0 <= nx < gw and 0 <= ny < gh and ink[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            touches = bx0 <= 1 or by0 <= 1 or bx1 >= gw - 2 or by1 >= gh - 2
            # Rulers and frames run along an edge; a piece fitted into a short pane may touch one.
            edge = touches and (bx1 - bx0 > gw // 2 or by1 - by0 > gh // 2)
            if not edge and n >= 6:
                boxes.append((bx0, by0, bx1, by1))
    boxes.sort(key=lambda b: (b[2] - b[0]) * (b[3] - b[1]), reverse=True)
    top_level = []
    for b in boxes:
        if not any(t[0] <= b[0] and t[1] <= b[1] and b[2] <= t[2] and b[3] <= t[3] for t in top_level):
            top_level.append(b)
    return top_level


def main():
    if len(sys.argv) < 4:
        fail("usage: end_to_end.py PROGRAM DESIGN PIECES [SCREENSHOT]")
    program, design = sys.argv[1], sys.argv[2]
    pieces = None if sys.argv[3] == "any" else int(sys.argv[3])
    shot = sys.argv[4] if len(sys.argv) > 4 else None
    for tool in ("xdotool", "import"):
        if not shutil.which(tool):
            fail(tool + " is not installed")
    server, display = start_x_server()
    home = tempfile.mkdtemp(prefix="corvane-e2e-")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", CORVANE_HOME=home)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        args = [program, "-nologo"] + ([design] if design else [])
        proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        name = os.path.splitext(os.path.basename(design))[0] if design else "Vantro"
        window = find_window(env, name, 90)
        if not window:
            proc.kill()
            fail("no window titled with %r appeared; output:\n%s" % (name, proc.communicate()[0]))
        print("title:", window_name(env, window))
        time.sleep(3)  # the first frames of both panes
        target = shot or os.path.join(home, "screen.png")
        # PNG24: ImageMagick would write a screen of few colours as a palette or bilevel image.
        subprocess.run(["import", "-display", display, "-window", "root", "PNG24:" + target], check=True, env=env)
        image = Image.open(target).convert("RGB")
        found = panes(image)
        print("panes:", found)
        problems = []
        if pieces is None:
            pass
        elif len(found) < 2:
            problems.append("expected the 3D pane beside the layout pane, found %d pane(s)" % len(found))
        else:
            model = groups(image, found[0])
            # The right column: the 2D pattern pane over the layout pane (their split follows the
            # main window's size when the design window was made).
            right = stacked(image, found[-1])
            print("right column panes:", right)
            if len(right) != 2:
                problems.append("expected the 2D pane above the layout pane, found %r" % (right,))
                right = [found[-1]]
            else:
                px = image.load()
                x0, y0, x1, y1 = right[0]
                face = px[image.size[0] - 1, image.size[1] - 1]
                cleared = sum(1 for x in range(x0 + 10, x1 - 10, 9) for y in range(y0 + 10, y1 - 10, 9) if px[x, y] != face)
                total = len(range(x0 + 10, x1 - 10, 9)) * len(range(y0 + 10, y1 - 10, 9))
                print("2D pane cleared pixels:", cleared, "of", total)
                if cleared < total * 0.9:
                    problems.append("the 2D pane is not drawn")
            layout = groups(image, right[-1])
            print("3D pane groups:", len(model), "layout pane groups:", len(layout))
            if pieces and not model:
                problems.append("nothing drawn in the 3D pane")
            if len(layout) != pieces:
                problems.append("layout pane shows %d groups, expected %d" % (len(layout), pieces))
        out, ended = close_and_wait(display, window, proc)
        if not ended:
            problems.append("the program did not end after the close request (a question was asked?)")
        if proc.returncode != 0:
            problems.append("exit status %s" % proc.returncode)
        if problems:
            fail("; ".join(problems) + "\nprogram output:\n" + out)
        print("end_to_end: ok")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
