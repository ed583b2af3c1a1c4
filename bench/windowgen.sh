#!/bin/sh
# windowgen.sh [BUILD [PAIRS]] - the windowed program against the console on pairs.tvs (a set of
# 36 million candidate pairs): each run timed from its start until its output (the window's log,
# the console's standard output) holds the objective, in alternating pairs A B B A; the medians,
# the median of the pairwise ratios window / console, and the load average before and after.
# Both run in a folder of their own, with settings of their own; without a display the windowed
# program runs on the offscreen platform.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/pairs.tvs" "$work/"
export XDG_CONFIG_HOME="$work/config"
[ -n "$DISPLAY" ] || export QT_QPA_PLATFORM=offscreen
python3 "$here/pairs.py" --each --pairs "${2:-7}" --cwd "$work" --until 'Objective value' --watch-a run.log \
    "$build/bin/TAVRO80 -Tpairs.tvs -Lrun.log" "$build/bin/tavro -T pairs.tvs"
