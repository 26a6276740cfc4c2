#!/usr/bin/env python3
"""Checks that no library includes a header of a library above it, and that Qt stays in the window layers.

    tools/check-layering.py [ROOT]     check the tree at ROOT (default: the tree holding this script)
    tools/check-layering.py --self-test

Layers, low to high: platform < qorb < sys < core < render, model < ui < app. The Qt window layers
platform/ui and sys/ui sit beside them: platform/ui above platform, sys/ui above sys and platform/ui,
and render above both. render and model do not include each other. A library's tests/ folder belongs to
the library and may also include testsupport/. Folders outside the libraries (bench, fuzz, samples, res
tools) may include anything. Exit status 1 when something is found, with one line per include.
"""
import os
import re
import sys
import tempfile

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
SKIP_DIRS = {".git", "build", ".ci"}

# Folder prefixes, longest first, and the layer each one is.
LAYER_OF_PREFIX = [
    ("platform/ui/", "platform_ui"),
    ("platform/", "platform"),
    ("qorb/", "qorb"),
    ("sys/ui/", "sys_ui"),
    ("sys/", "sys"),
    ("core/", "core"),
    ("model/", "model"),
    ("render/", "render"),
    ("ui/", "ui"),
    ("app/", "app"),
    ("testsupport/", "testsupport"),
]

_below = {
    "platform": set(),
    "platform_ui": {"platform"},
    "qorb": {"platform"},
    "sys": {"platform", "qorb"},
    "sys_ui": {"platform", "qorb", "sys", "platform_ui"},
    "core": {"platform", "qorb", "sys"},
    "model": {"platform", "qorb", "sys", "core"},
    "render": {"platform", "qorb", "sys", "core", "platform_ui", "sys_ui"},
    "ui": {"platform", "qorb", "sys", "core", "platform_ui", "sys_ui", "render", "model"},
    "app": {"platform", "qorb", "sys", "core", "platform_ui", "sys_ui", "render", "model", "ui"},
}
# What each layer may include: itself and what lies below it.
ALLOWED = {layer: below | {layer} for layer, below in _below.items()}
QT_LAYERS = {"platform_ui", "sys_ui", "render", "ui", "app"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's own headers: <QWidget>, <QtCore/qglobal.h>, <qopengl.h>.
QT_HEADER = re.compile(r"^(Qt[A-Za-z]*/|Q[A-Z]\w*$|q[a-z0-9_]+\.h$)")


def layer_of(rel):
    for prefix, layer in LAYER_OF_PREFIX:
        if rel.startswith(prefix):
            return layer
    return None  # outside the libraries


def is_test(rel):
    return "/tests/" in rel


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXT):
                path = os.path.join(dirpath, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def resolve(root, rel, quote, target):
    """The tree file an include names, or None for a system header."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(rel), target)))
    candidates.append(os.path.normpath(target))
    for c in candidates:
        c = c.replace(os.sep, "/")
        if not c.startswith("..") and os.path.isfile(os.path.join(root, c)):
            return c
    return None


def check(root):
    files = list(sources(root))
    # testsupport headers that bring Qt in count as Qt.
    qt_support = set()
    for rel in files:
        if layer_of(rel) == "testsupport":
            if any(quote == "<" and QT_HEADER.match(t) for _, quote, t in includes(root, rel)):
                qt_support.add(rel)
    problems = []
    for rel in files:
        layer = layer_of(rel)
        if layer is None or layer == "testsupport":
            continue
        test = is_test(rel)
        for number, quote, target in includes(root, rel):
            where = f"{rel}:{number}"
            found = resolve(root, rel, quote, target)
            if found is None and quote == '"' and layer_of(target):
                found = target  # a header of the tree not written yet still names its library
            if found is None:
                if quote == "<" and QT_HEADER.match(target) and layer not in QT_LAYERS:
                    problems.append(f"{where}: Qt header <{target}> in {layer}, which has no Qt")
                continue
            other = layer_of(found)
            if other is None:
                continue
            if other == "testsupport":
                if not test:
                    problems.append(f"{where}: {found} is for tests only")
                elif found in qt_support and layer not in QT_LAYERS:
                    problems.append(f"{where}: {found} brings Qt into {layer}, which has no Qt")
                continue
            if other not in ALLOWED[layer]:
                problems.append(f"{where}: {layer} includes {found} of {other}, which is not below it")
    return problems


def self_test():
    cases = {
        "platform/Base.h": "#pragma once\n",
        "platform/ui/Window.h": "#include <QWidget>\n#include \"platform/Base.h\"\n",
        "qorb/Stream.h": "#include \"platform/Base.h\"\n#include <vector>\n",
        "qorb/Bad.cpp": "#include \"core/mesh/Mesh.h\"\n",  # lower includes upper
        "core/mesh/Mesh.h": "#include \"qorb/Stream.h\"\n#include \"Local.h\"\n",
        "core/mesh/Local.h": "",
        "core/mesh/Qt.cpp": "#include <QString>\n",  # Qt below the window layers
        "core/mesh/tests/MeshTest.cpp": "#include \"testsupport/Home.h\"\n#include \"testsupport/QtApp.h\"\n",
        "core/mesh/Support.cpp": "#include \"testsupport/Home.h\"\n",
        "testsupport/Home.h": "",
        "testsupport/QtApp.h": "#include <QApplication>\n",
        "render/View.cpp": "#include \"platform/ui/Window.h\"\n#include \"model/Doc.h\"\n",
        "model/Doc.h": "#include \"core/mesh/Mesh.h\"\n",
        "sys/Conf.cpp": "  #  include <qstring.h>\n",
        "bench/b.cpp": "#include \"render/View.cpp\"\n",
        "qorb/Missing.cpp": "#include <sys/stat.h>\n#include \"render/NotYet.h\"\n",
    }
    expected = {
        "qorb/Bad.cpp:1",
        "core/mesh/Qt.cpp:1",
        "core/mesh/tests/MeshTest.cpp:2",
        "core/mesh/Support.cpp:1",
        "render/View.cpp:2",
        "sys/Conf.cpp:1",
        "qorb/Missing.cpp:2",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in cases.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = {p.split(": ")[0] for p in check(root)}
    if found != expected:
        print(f"self-test failed: missed {sorted(expected - found)}, wrongly flagged {sorted(found - expected)}")
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
