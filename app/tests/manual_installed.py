#!/usr/bin/env python3
"""The user's manual as a user gets it: the build tree installed into a fresh prefix holds the manual
in both languages, each picture with its caption (its alternative text in the Markdown), and the
language files in its data folder; the installed program, started under a
fresh X server in Chinese and in English, opens the manual of that language when F1 is pressed (the
desktop's opener is a stand-in on PATH that records what it was given).

    manual_installed.py BUILD_TREE CMAKE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402  (the X server, window and close helpers)


def fail(message):
    print("manual_installed: " + message, file=sys.stderr)
    sys.exit(1)


def pdf_text(path):
    return subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True, text=True).stdout


def main():
    if len(sys.argv) != 3:
        fail("usage: manual_installed.py BUILD_TREE CMAKE")
    tree, cmake = sys.argv[1], sys.argv[2]
    for tool in ("xdotool", "pdftotext"):
        if not shutil.which(tool):
            fail(tool + " is not installed")
    work = tempfile.mkdtemp(prefix="corvane-manual-")
    try:
        prefix = os.path.join(work, "prefix")
        r = subprocess.run([cmake, "--install", tree, "--prefix", prefix], capture_output=True, text=True)
        if r.returncode != 0:
            fail("install failed:\n" + r.stdout + r.stderr)
        data = os.path.join(prefix, "share", "corvane")
        problems = []
        manuals = {"zh_CN": ("WY-Manual.pdf", "Corvane 用户手册"), "en_US": ("WY-Manual_ENU.pdf", "Corvane user's manual")}
        docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")
        for language, (name, title) in manuals.items():
            path = os.path.join(data, name)
            if not os.path.isfile(path):
                problems.append("not installed: " + path)
                continue
            text = pdf_text(path)
            if title not in " ".join(text.split()):
                problems.append("%s does not hold its title %r" % (path, title))
            with open(os.path.join(docs, "manual.%s.md" % language[:2]), encoding="utf-8") as f:
                captions = re.findall(r"^\s*!\[([^\]\n]+)\]", f.read(), re.M)
            if not captions:
                problems.append("manual.%s.md has no pictures" % language[:2])
            # Compared without white space: a caption may wrap, and Chinese lines break anywhere.
            bare = "".join(text.split())
            for caption in captions:
                if "".join(caption.split()) not in bare:
                    problems.append("%s lacks the caption %r" % (path, caption))
        for library in ("corvane", "hemrin", "lumvane", "pravolt"):
            path = os.path.join(data, "Languages", library + "_ENU.res")
            if not os.path.isfile(path):
                problems.append("not installed: " + path)
        if problems:
            fail("; ".join(problems))

        bin_dir, log = e2e.opener_stand_in(work)
        program = os.path.join(prefix, "bin", "corvane")
        for language, (name, _) in manuals.items():
            server, display = e2e.start_x_server()
            home = os.path.join(work, "home-" + language)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", CORVANE_HOME=home, LC_ALL="C.UTF-8",
                       LANGUAGE=language, PATH=bin_dir + ":" + os.environ.get("PATH", ""))
            env.pop("WAYLAND_DISPLAY", None)
            try:
                proc = subprocess.Popen([program, "-nologo"], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
                window = e2e.find_window(env, "Vantro", 90)
                if not window:
                    proc.kill()
                    fail("%s: no window came up; output:\n%s" % (language, proc.communicate()[0]))
                time.sleep(2)
                subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
                subprocess.run(["xdotool", "key", "F1"], env=env, check=True)
                opened = e2e.opened_after(log)
                expected = [os.path.join(data, name)]
                if opened != expected:
                    problems.append("%s: F1 opened %r, expected %r" % (language, opened, expected))
                if not e2e.close_and_wait(display, window, proc)[1]:
                    problems.append(language + ": the program did not end after the close request")
            finally:
                server.terminate()
                server.wait()
        if problems:
            fail("; ".join(problems))
        print("manual_installed: ok")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
