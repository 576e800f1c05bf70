#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Remakes the README's screenshots (docs/*.png): the program from the build on a private X
# server the size of its main window, without a window manager, over two small fixture drives,
# in a private home; once as it starts, once after a search pass (F3). Needs xvfb,
# imagemagick and xdotool. Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)

work=$(mktemp -d)
pids=()
cleanup() {
    # The program before its X server.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
export XDG_RUNTIME_DIR=$work/run
export LC_ALL=C.UTF-8
unset LANGUAGE WAYLAND_DISPLAY
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Two drives with a few junk files among others.
fill() { mkdir -p "$(dirname "$1")"; head -c "$2" /dev/zero >"$1"; }
C=$work/drives/C D=$work/drives/D
fill "$C/Projects/site/index.html" 4000
fill "$C/Projects/site/cache/page1.tmp" 61440
fill "$C/Projects/site/cache/page2.tmp" 40960
fill "$C/Projects/report.doc.bak" 102400
fill "$C/Documents/letter.bak" 51200
fill "$C/Documents/notes.txt" 900
fill "$C/~build.tmp" 43008
fill "$D/Backup/photos.bak" 349184
fill "$D/Backup/photos.jpg" 349184

reg=$build/tools/ziruda-reg
key='HKCU\Software\VORK-Soft\Ziruda'
"$reg" add "$key" /v ShowAbout /d 0 /f >/dev/null
"$reg" add "$key" /v C: /d 1 /f >/dev/null
"$reg" add "$key" /v D: /d 1 /f >/dev/null

Xvfb -displayfd 1 -screen 0 530x275x24 -nolisten tcp >"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb

ZIRUDA_DRIVES="C=$C;D=$D" "$build/app/ziruda" &
pids+=($!)
sleep 3
import -window root "$top/docs/main-window.png"
xdotool key F3
sleep 3
import -window root "$top/docs/search-pass.png"
echo "docs/main-window.png and docs/search-pass.png remade"
