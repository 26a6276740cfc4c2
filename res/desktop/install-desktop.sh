#!/usr/bin/env bash
# Makes the desktop know the program: the design file type (*.wy), the program's desktop entry and
# its icon, under a data folder (the user's own by default: $XDG_DATA_HOME, else ~/.local/share).
#   install-desktop.sh [--program PATH] [--data-dir DIR] [--once]
# --program puts the program's full path into the entry (a build tree not on PATH); --once does
# nothing when this program's entry is already there. The program becomes the default for the type
# only when no other application is the default already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=""
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}"
once=0
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --data-dir) data_dir=$2; shift 2 ;;
    --once) once=1; shift ;;
    *) echo "install-desktop.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
type=application/x-corvane-design
entry="$data_dir/applications/corvane.desktop"
# The program's path goes into the Exec line bare: xdg-open's own reader of desktop entries (used
# outside a desktop environment) takes the line's first word as it stands and cannot undo quotes. A
# path that would need them is reached through a link of a plain path instead; only when even that
# needs quotes is the path quoted, as the desktop entry rules ask.
plain() { [[ "$1" =~ ^[A-Za-z0-9_/.+,@=:-]+$ ]]; }
# A quoted Exec argument: \ " $ ` escaped inside the quotes, backslashes once more for the file's own
# string escapes, % doubled.
bs='\'
desktop_quote() {
  local q=$1
  q=${q//"$bs"/"$bs$bs$bs$bs"}
  q=${q//'"'/"$bs$bs"'"'}
  q=${q//'$'/"$bs$bs"'$'}
  q=${q//'`'/"$bs$bs"'`'}
  q=${q//'%'/'%%'}
  printf '"%s"' "$q"
}
exec_line="Exec=corvane %f"
if [ -n "$program" ]; then
  case "$program" in /*) ;; *) program="$(pwd)/$program" ;; esac
  link="$data_dir/corvane/bin/corvane"
  if plain "$program"; then
    exec_line="Exec=$program %f"
  elif plain "$link"; then
    mkdir -p "$(dirname "$link")"
    ln -sfn "$program" "$link"
    exec_line="Exec=$link %f"
  else
    exec_line="Exec=$(desktop_quote "$program") %f"
  fi
fi
if [ "$once" = 1 ] && [ -f "$entry" ] && grep -qxF "$exec_line" "$entry"; then
  exit 0
fi

mkdir -p "$data_dir/applications" "$data_dir/mime/packages" "$data_dir/icons/hicolor/48x48/apps" \
  "$data_dir/icons/hicolor/256x256/apps"
while IFS= read -r line; do
  case "$line" in Exec=*) printf '%s\n' "$exec_line" ;; *) printf '%s\n' "$line" ;; esac
done < "$here/corvane.desktop" > "$entry.tmp"
mv "$entry.tmp" "$entry"
install -m 644 "$here/corvane-design.xml" "$data_dir/mime/packages/corvane-design.xml"
install -m 644 "$here/corvane-48.png" "$data_dir/icons/hicolor/48x48/apps/corvane.png"
install -m 644 "$here/corvane-256.png" "$data_dir/icons/hicolor/256x256/apps/corvane.png"
command -v update-mime-database >/dev/null && update-mime-database "$data_dir/mime" >/dev/null 2>&1 || true
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data_dir/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data_dir/icons/hicolor" 2>/dev/null || true

# Another application that already opens *.wy keeps doing so.
if command -v xdg-mime >/dev/null; then
  current=$(XDG_DATA_HOME="$data_dir" xdg-mime query default "$type" 2>/dev/null || true)
  if [ -z "$current" ]; then
    XDG_DATA_HOME="$data_dir" xdg-mime default corvane.desktop "$type"
  fi
fi
