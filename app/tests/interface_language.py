#!/usr/bin/env python3
"""The program in the interface language, read as a screen reader reads it (AT-SPI): started from the
build tree as ./run.sh leaves it (xcb, on the sample design, the desktop's language settings), under a
fresh X server with its own accessibility bus.

    interface_language.py run-sh SOURCE_DIR BUILD_TREE NINJA
        What ./run.sh builds (the targets it names, as ninja would build them) holds every language
        file and both manuals; under a Chinese desktop with LANGUAGE=en the design window's menus,
        bars and status bar hold no Chinese text, and F1 opens the English manual of the tree.
    interface_language.py qt-dialogs SOURCE_DIR BUILD_TREE
        Qt's own file and colour dialogs, opened by keys, speak the interface language: Chinese
        under a Chinese desktop, English under LANGUAGE=en.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402  (the X server, window, opener and close helpers)

CJK = re.compile("[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
# Qt's own English texts of its file and colour dialogs, as a screen reader reads them (no mnemonic
# marks).
QT_ENGLISH = {"Cancel", "Open", "Look in:", "File name:", "Files of type:", "Back", "Forward", "Parent Directory",
              "Create New Folder", "List View", "Detail View", "Basic colors", "Custom colors", "Add to Custom Colors",
              "Pick Screen Color", "Hue:", "Red:", "Select Color"}


def fail(message):
    print("interface_language: " + message, file=sys.stderr)
    sys.exit(1)


def accessible_names(app_name, timeout=60, least=1):
    """role|name of every named object of the application (its windows and dialogs), once at least
    `least` of them are there."""
    import pyatspi
    deadline = time.time() + timeout
    names = []
    while time.time() < deadline:
        names = []

        def walk(node, depth):
            try:
                role, name = node.getRoleName(), node.name or ""
            except Exception:
                return
            if name:
                names.append((role, name))
            if depth < 14:
                for i in range(node.childCount):
                    try:
                        walk(node.getChildAtIndex(i), depth + 1)
                    except Exception:
                        pass

        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app_name in (app.name or "").lower():
                walk(app, 0)
        if len(names) >= least:
            return names
        time.sleep(0.5)
    return names


class Program:
    """The tree's program on the sample, started as ./run.sh starts it, under its own X server."""

    def __init__(self, tree, source, language_env, work):
        self.server, self.display = e2e.start_x_server()
        self.bin_dir, self.opened = e2e.opener_stand_in(work)
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", CORVANE_HOME=os.path.join(work, "home"),
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                        PATH=self.bin_dir + ":" + os.environ.get("PATH", ""))
        for var in ("WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"):
            self.env.pop(var, None)
        self.env.update(language_env)
        design = os.path.join(source, "samples", "bear.wy")
        self.proc = subprocess.Popen([os.path.join(tree, "bin", "corvane"), "-nologo", design], env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.window = e2e.find_window(self.env, "bear", 90)
        if not self.window:
            self.proc.kill()
            out = self.proc.communicate()[0]
            self.stop()
            fail("no window titled with the design came up; output:\n" + out)
        time.sleep(2)

    def keys(self, *keys, focus=True):
        """Keys typed on the design window, or with focus=False on whatever window has the focus."""
        if focus:
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, check=True)
        for k in keys:
            subprocess.run(["xdotool", "key", k], env=self.env, check=True)
            time.sleep(0.4)

    def click_3d_pane(self):
        """A click on the 3D pane's empty corner (the lower left of the window), which makes it active."""
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env,
                                  capture_output=True, text=True).stdout
        height = int(re.search(r"HEIGHT=(\d+)", geometry).group(1))
        subprocess.run(["xdotool", "mousemove", "--window", self.window, "90", str(height - 80), "click", "1"],
                       env=self.env, check=True)
        time.sleep(0.5)

    def close(self, problems):
        if not e2e.close_and_wait(self.display, self.window, self.proc)[1]:
            problems.append("the program did not end after the close request")
        self.stop()

    def stop(self):
        self.server.terminate()
        self.server.wait()


def dialog_names(program, keys, before):
    """The names that came with the dialog the keys open (those of the window before left out)."""
    program.keys(*keys)
    accessible_names("corvane", timeout=15, least=len(before) + 5)
    time.sleep(1)  # the whole dialog
    names = accessible_names("corvane", timeout=5, least=len(before) + 5)
    program.keys("Escape", focus=False)
    known = set(before)
    return [n for n in names if n not in known]


def built_by_run_sh(source, tree, ninja):
    """The files that the build ./run.sh runs makes: every command of its targets, whatever is built."""
    with open(os.path.join(source, "run.sh")) as f:
        script = f.read()
    targets = []
    for line in script.splitlines():
        if re.search(r"cmake\s+--build", line):
            m = re.search(r"--target\s+([^;&|]+)", line)
            if not m:
                return None  # the whole tree
            targets += m.group(1).split()
    r = subprocess.run([ninja, "-C", tree, "-t", "commands"] + targets, capture_output=True, text=True)
    if r.returncode != 0:
        fail("ninja could not list the commands of %s:\n%s" % (targets, r.stderr))
    return r.stdout


def run_sh(source, tree, ninja, work):
    problems = []
    commands = built_by_run_sh(source, tree, ninja)
    if commands is not None:
        wanted = ["Languages/" + f for f in sorted(os.listdir(os.path.join(source, "res", "Languages")))
                  if f.endswith(".res")] + ["WY-Manual.pdf", "WY-Manual_ENU.pdf"]
        for f in wanted:
            if os.path.join(tree, "bin", f) not in commands:
                problems.append("./run.sh's build does not make bin/" + f)
    # A Chinese desktop, and the user asks for English.
    program = Program(tree, source, {"LANG": "zh_CN.UTF-8", "LANGUAGE": "en"}, work)
    try:
        names = accessible_names("corvane", least=150)
        print("named objects:", len(names))
        if len(names) < 150:
            problems.append("only %d named objects: the menus and bars were not read" % len(names))
        chinese = ["%s|%s" % n for n in names if CJK.search(n[1])]
        if chinese:
            problems.append("%d of %d named objects are Chinese, among them %s" % (len(chinese), len(names), chinese[:8]))
        program.keys("F1")
        opened = e2e.opened_after(program.opened)
        manual = os.path.join(tree, "bin", "WY-Manual_ENU.pdf")
        if opened != [manual]:
            problems.append("F1 opened %r, expected %r" % (opened, [manual]))
        elif "Corvane user's manual" not in subprocess.run(["pdftotext", "-enc", "UTF-8", manual, "-"],
                                                          capture_output=True, text=True).stdout:
            problems.append(manual + " is not the English manual")
    finally:
        program.close(problems)
    return problems


def qt_dialogs(source, tree, work):
    problems = []
    # Ctrl+O: the design's open, Qt's file dialog; Settings > Background Colour by keys (the third
    # item of the settings menu, Alt+S) in the 3D pane, made active by a click: Qt's colour dialog.
    dialogs = {"file": ["ctrl+o"], "colour": ["alt+s", "Down", "Down", "Return"]}
    for language, env in (("zh", {"LANG": "zh_CN.UTF-8"}), ("en", {"LANG": "zh_CN.UTF-8", "LANGUAGE": "en"})):
        program = Program(tree, source, env, os.path.join(work, language))
        try:
            before = accessible_names("corvane", least=150)
            program.click_3d_pane()
            for dialog, keys in dialogs.items():
                came = dialog_names(program, keys, before)
                texts = {n for _, n in came}
                print(language, dialog, sorted(texts)[:40])
                english = sorted(texts & QT_ENGLISH)
                if len(came) < 5:
                    problems.append("%s: the %s dialog did not open (%d new names)" % (language, dialog, len(came)))
                elif language == "zh":
                    if english:
                        problems.append("zh: the %s dialog shows Qt's English %s" % (dialog, english))
                    if not any(CJK.search(t) for t in texts):
                        problems.append("zh: the %s dialog holds no Chinese text" % dialog)
                else:
                    if not english:
                        problems.append("en: the %s dialog shows none of Qt's English texts" % dialog)
                    chinese = sorted(t for t in texts if CJK.search(t))
                    if chinese:
                        problems.append("en: the %s dialog shows Chinese %s" % (dialog, chinese[:8]))
        finally:
            program.close(problems)
    return problems


def main():
    if len(sys.argv) < 4:
        fail(__doc__)
    mode, source, tree = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    for tool in ("xdotool", "dbus-run-session", "pdftotext"):
        if not shutil.which(tool):
            fail(tool + " is not installed")
    if not os.environ.get("CORVANE_AT_SPI_BUS"):
        # Its own session bus, on which the accessibility bus then starts, and its own runtime folder,
        # where that bus keeps its socket: tests running at the same time meet nothing of each other.
        runtime = tempfile.mkdtemp(prefix="corvane-runtime-")
        try:
            r = subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv,
                               env=dict(os.environ, CORVANE_AT_SPI_BUS="1", XDG_RUNTIME_DIR=runtime))
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(r.returncode)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix="corvane-language-")
    try:
        time.sleep(1)
        if mode == "run-sh":
            problems = run_sh(source, tree, sys.argv[4], work)
        elif mode == "qt-dialogs":
            problems = qt_dialogs(source, tree, work)
        else:
            fail("unknown mode " + mode)
        if problems:
            fail("; ".join(problems))
        print("interface_language: ok")
    finally:
        launcher.terminate()
        launcher.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
