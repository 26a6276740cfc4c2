#!/usr/bin/env bash
# The desktop integration in a private data and configuration folder: the type of *.wy, the default
# application for it (ours only when no other was the default), and a valid desktop entry.
set -euo pipefail
desktop_dir=$1
sample=$2
program=$3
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
echo "desktop integration: ok"
