#!/bin/sh
# Runs one test process with a per-user home of its own under its program's: CTest runs the tests of
# one program side by side, and a file one of them writes (the configuration, images) must not reach
# another.
home="$CORVANE_HOME/$$"
mkdir -p "$home" || exit 1
CORVANE_HOME="$home" exec "$@"
