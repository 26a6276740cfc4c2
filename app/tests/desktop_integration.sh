#!/usr/bin/env bash
# The desktop integration in a private data and configuration folder: the type of *.wy, the default
# application for it (ours only when no other was the default), a valid desktop entry, and a design
# opened by it on an X server (Xvfb) through gio and through xdg-open's own reader of desktop entries
# (no desktop environment), from a program path without and with a blank in it.
set -euo pipefail
desktop_dir=$1
sample=$2
program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DATA_DIRS="$work/none"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID || true
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got '$2', expected '$3'"; exit 1; fi; }

desktop-file-validate "$desktop_dir/corvane.desktop"
"$desktop_dir/install-desktop.sh" --once --program "$program"
desktop-file-validate "$XDG_DATA_HOME/applications/corvane.desktop"
check "filetype" "$(xdg-mime query filetype "$sample")" "application/x-corvane-design"
check "default" "$(xdg-mime query default application/x-corvane-design)" "corvane.desktop"
check "icon" "$(test -f "$XDG_DATA_HOME/icons/hicolor/48x48/apps/corvane.png" && echo yes)" "yes"
# Installed once: a second run leaves the entry alone.
touch -d '2000-01-01' "$XDG_DATA_HOME/applications/corvane.desktop"
"$desktop_dir/install-desktop.sh" --once --program "$program"
check "installed once" "$(stat -c %Y "$XDG_DATA_HOME/applications/corvane.desktop")" "$(date -d '2000-01-01' +%s)"

# Another application was the default first: it stays the default.
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=cat %%f\nMimeType=application/x-corvane-design;\n' \
  > "$XDG_DATA_HOME/applications/other.desktop"
xdg-mime default other.desktop application/x-corvane-design
"$desktop_dir/install-desktop.sh" --program "$program"
check "filetype (other first)" "$(xdg-mime query filetype "$sample")" "application/x-corvane-design"
check "default kept" "$(xdg-mime query default application/x-corvane-design)" "other.desktop"
# Double-clicking a design: the opener starts the program from the entry, and its window names the
# design. Every program started is ended by its own id.
opens() {  # opener program-path
  rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME"
  "$desktop_dir/install-desktop.sh" --program "$2"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    opener=$1 sample=$2
    $opener "$sample" >/dev/null 2>&1 &
    opener_pid=$!
    for i in $(seq 1 120); do
      window=$(xdotool search --onlyvisible --name "bear\.wy" 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.5
    done
    status=1
    if [ -n "$window" ]; then
      pid=$(xdotool getwindowpid "$window")
      [ -n "$pid" ] && kill "$pid" && status=0
    fi
    kill "$opener_pid" 2>/dev/null || true
    wait "$opener_pid" 2>/dev/null || true
    exit $status' opens "$1" "$sample"
}
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v gio >/dev/null; then
  export QT_QPA_PLATFORM=xcb CORVANE_HOME="$work/corvane-home"
  unset EGL_PLATFORM CORVANE_OFFSCREEN_GL || true
  mkdir -p "$work/my build"
  ln -s "$program" "$work/my build/corvane"
  for opener in "gio open" xdg-open; do
    for path in "$program" "$work/my build/corvane"; do
      opens "$opener" "$path" || { echo "FAIL: $opener did not open the design with the program at '$path'"; \
        grep '^Exec=' "$XDG_DATA_HOME/applications/corvane.desktop"; exit 1; }
    done
  done
  check "entry of a path with a blank" "$(grep '^Exec=' "$XDG_DATA_HOME/applications/corvane.desktop")" \
    "Exec=$XDG_DATA_HOME/corvane/bin/corvane %f"
  # No plain path to link from either: the path is quoted, which gio reads back.
  XDG_DATA_HOME="$work/my data" opens "gio open" "$work/my build/corvane" || { echo "FAIL: gio and a quoted path"; exit 1; }
  check "quoted entry" "$(grep '^Exec=' "$work/my data/applications/corvane.desktop")" "Exec=\"$work/my build/corvane\" %f"
  desktop-file-validate "$work/my data/applications/corvane.desktop"
else
  echo "desktop integration: no X server, xdotool or gio here; the design was not opened"
fi
echo "desktop integration: ok"
