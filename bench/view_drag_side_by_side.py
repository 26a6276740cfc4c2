#!/usr/bin/python3
"""The drag of bench_view_drag played by the X server's pointer on viewers side by side.

Each viewer is started in turn on one Xvfb, on the same mesh, its window placed at the screen's corner
and sized so that its 3D view is about 772 x 838 pixels; once its picture stands still (and Corvane's
render mode is chosen from its view menu by the keys), the pointer is pressed at the middle of its 3D
view, makes 60
moves of 3 pixels each 16 ms apart and is let go (Alt held for Corvane, whose navigation asks for it).
The window's pictures are counted by the X server's damage reports over the middle of the view: the
updates a second from the first move to the last picture, the time from the first move to the first
picture after it and from the last move to the last picture. Medians of the drags, per viewer.

    bench_view_drag --side-by-side-files DIR     # writes the meshes and designs
    view_drag_side_by_side.py DIR [--runs 3] [--only corvane-shaded,f3d,...]

Needs python3-xlib, Xvfb, f3d and meshlab (Debian packages).
"""
import argparse
import os
import select
import statistics
import subprocess
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest

MOVES, STEP, STEP_MS = 60, 3, 16
# The 3D view's size the viewers are given, in pixels.
VIEW_W, VIEW_H = 772, 838


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        num += os.read(r, 16)
    os.close(r)
    return proc, ":" + num.decode().strip()


def top_windows(d):
    out = []
    for w in d.screen().root.query_tree().children:
        try:
            a = w.get_attributes()
            g = w.get_geometry()
        except Exception:
            continue
        if a.map_state == X.IsViewable and g.width > 300 and g.height > 300:
            out.append(w)
    return out


class Viewer:
    """A program on a mesh: its window's size (None: as it comes), the middle of its 3D view in the
    window, the xdotool steps that make it ready after it drew the mesh, and whether its drag takes Alt."""

    def __init__(self, name, argv, size, centre, prepare=(), alt=False):
        self.name, self.argv, self.size, self.centre, self.prepare, self.alt = name, argv, size, centre, prepare, alt


# The screen: Corvane's window fills it, and its 3D pane is then about VIEW_W x VIEW_H.
SCREEN = "1600x1000x24"
CORVANE_VIEW = (73, 134, 774, 844)


def viewers(files, size):
    corvane = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "release", "bin", "corvane")
    corvane = os.environ.get("CORVANE", corvane)
    mesh = os.path.join(files, "sphere-%s" % size)
    x, y, w, h = CORVANE_VIEW
    centre = (x + w // 2, y + h // 2)
    # The 3D pane made the active one by a click beside the model, then its render mode from the view
    # menu by the keys (View, Render Mode, Wireframe or Shaded).
    activate = [["mousemove", str(x + 40), str(y + 40)], ["click", "1"]]

    def menu(downs):
        return activate + [["key", "alt+v"], ["key", "Down"], ["key", "Right"]] + [["key", "Down"]] * downs + [["key", "Return"]]

    return [
        Viewer("corvane-shaded", [corvane, "-nologo", mesh + ".wy"], None, centre, menu(1), alt=True),
        Viewer("corvane-wire", [corvane, "-nologo", mesh + ".wy"], None, centre, menu(0), alt=True),
        Viewer("f3d", ["f3d", "--resolution=%d,%d" % (VIEW_W, VIEW_H), mesh + ".obj"], (VIEW_W, VIEW_H),
               (VIEW_W // 2, VIEW_H // 2)),
        # MeshLab's 3D area is its window less 420 x 105 pixels of bars and its layer pane.
        Viewer("meshlab", ["meshlab", mesh + ".ply"], (VIEW_W + 420, VIEW_H + 105), (VIEW_W // 2, 72 + VIEW_H // 2)),
    ]


class Counter:
    """Pictures of one window: a damage report that covers the middle of the view, once per picture."""

    def __init__(self, d, win, spot):
        self.d, self.win, self.spot = d, win, spot
        self.dmg = win.damage_create(damage.DamageReportRawRectangles)
        d.sync()
        self.times = []

    def poll(self, until):
        fd = self.d.fileno()
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                # The class the display made for the extension, not the module's own.
                if type(e).__name__ == "DamageNotify":
                    a = e.area
                    x, y = self.spot
                    if a.x <= x < a.x + a.width and a.y <= y < a.y + a.height:
                        t = time.monotonic()
                        # One picture may reach the server as several strips.
                        if not self.times or t - self.times[-1] > 0.003:
                            self.times.append(t)
                    self.d.damage_subtract(self.dmg)
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([fd], [], [], left)
            self.d.pending_events()

    def quiet(self, seconds, limit):
        """Waits until no picture came for seconds (at most limit seconds); the time it waited."""
        t0 = time.monotonic()
        while time.monotonic() - t0 < limit:
            n = len(self.times)
            self.poll(time.monotonic() + seconds)
            if len(self.times) == n:
                break
        return time.monotonic() - t0


def drag(d, counter, at, direction, alt):
    x0, y0 = at[0] - direction * MOVES * STEP // 2, at[1]
    altcode = d.keysym_to_keycode(XK.string_to_keysym("Alt_L"))
    xtest.fake_input(d, X.MotionNotify, x=x0, y=y0)
    d.sync()
    counter.poll(time.monotonic() + 0.2)
    if alt:
        xtest.fake_input(d, X.KeyPress, altcode)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    t0 = time.monotonic()
    counter.poll(t0 + STEP_MS / 1000)
    counter.times.clear()
    first = None
    for i in range(1, MOVES + 1):
        due = t0 + i * STEP_MS / 1000
        counter.poll(due)
        xtest.fake_input(d, X.MotionNotify, x=x0 + direction * STEP * i, y=y0)
        d.flush()
        if first is None:
            first = time.monotonic()
    last = time.monotonic()
    counter.poll(last + STEP_MS / 1000)
    xtest.fake_input(d, X.ButtonRelease, 1)
    if alt:
        xtest.fake_input(d, X.KeyRelease, altcode)
    d.sync()
    counter.quiet(1.5, 30)
    frames = [t for t in counter.times if t > first]
    if not frames:
        return None
    span = frames[-1] - first
    return {"updates_per_s": len(frames) / span if span > 0 else 0, "first_ms": (frames[0] - first) * 1000,
            "settle_ms": (frames[-1] - last) * 1000, "frames": len(frames)}


def run(viewer, disp, runs):
    d = display.Display(disp)
    d.damage_query_version()  # the server takes damage requests only after it
    before = {w.id for w in top_windows(d)}
    env = dict(os.environ, DISPLAY=disp)
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen(viewer.argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        win = None
        t0 = time.monotonic()
        while time.monotonic() - t0 < 120 and win is None:
            time.sleep(0.2)
            new = [w for w in top_windows(d) if w.id not in before]
            if new:
                win = max(new, key=lambda w: w.get_geometry().width * w.get_geometry().height)
        if win is None:
            return None
        win.configure(x=0, y=0)
        if viewer.size:
            win.configure(width=viewer.size[0], height=viewer.size[1])
        d.sync()
        counter = Counter(d, win, viewer.centre)
        counter.quiet(3.0, 180)  # loaded and drawn
        if os.environ.get("SIDE_BY_SIDE_DEBUG"):
            print(viewer.name, "pictures while loading", len(counter.times), flush=True)
        for step in viewer.prepare:
            subprocess.run(["xdotool"] + step, env=env, check=False)
            time.sleep(0.3)
        counter.quiet(2.0, 60)
        at = win.translate_coords(d.screen().root, 0, 0)
        screen_spot = (-at.x + viewer.centre[0], -at.y + viewer.centre[1])
        results = []
        for k in range(runs):
            r = drag(d, counter, screen_spot, 1 if k % 2 == 0 else -1, viewer.alt)
            if r:
                results.append(r)
        if os.environ.get("SIDE_BY_SIDE_SHOTS"):
            shot = os.path.join(os.environ["SIDE_BY_SIDE_SHOTS"], viewer.name + ".png")
            subprocess.run(["import", "-window", "root", shot], env=env, check=False)
        return results
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        d.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--sizes", default="200k,1m")
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    xvfb, disp = start_xvfb()
    try:
        print("load", open("/proc/loadavg").read().split()[0], flush=True)
        for size in args.sizes.split(","):
            for v in viewers(args.files, size):
                if args.only and v.name not in args.only.split(","):
                    continue
                rs = run(v, disp, args.runs)
                if not rs:
                    print("%-15s %-5s no pictures counted" % (v.name, size), flush=True)
                    continue
                med = {k: statistics.median(r[k] for r in rs) for k in rs[0]}
                print("%-15s %-5s updates/s %5.1f  first %6.0f ms  settle %6.0f ms  frames %d  (%s)" % (
                    v.name, size, med["updates_per_s"], med["first_ms"], med["settle_ms"], med["frames"],
                    " ".join("%.1f" % r["updates_per_s"] for r in rs)), flush=True)
        print("load", open("/proc/loadavg").read().split()[0], flush=True)
    finally:
        xvfb.terminate()


if __name__ == "__main__":
    main()
