#!/usr/bin/env bash
# The README's calling program: its C text and its build commands, run as a user would run them
# (with HOME in a scratch directory and the build tree given), against the installed header and
# library. Its output, without the installer's lines and the banner, must equal caller.out.
#   caller.sh BUILD README CC [FLAGS...]
set -u
build=$(realpath "$1"); readme=$(realpath "$2"); cc=$3; shift 3
flags="$*"
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
awk '/^```c$/ {on=1; next} on && /^```$/ {exit} on' "$readme" > "$work/caller.c"
awk '/^```c$/ {seen=1} seen && /^```$/ && !code {code=1; next} code && /^```$/ {if (on) exit; on=1; next} on' \
  "$readme" > "$work/commands.sh"
[ -s "$work/caller.c" ] && [ -s "$work/commands.sh" ] || { echo "caller: no C text or commands in the README"; exit 1; }
sed -i "s#cmake --install build #cmake --install $build #" "$work/commands.sh"
( cd "$work" && export HOME="$work" && cc() { command $cc $flags "$@"; } && source ./commands.sh ) > "$work/out" 2>&1
rc=$?
grep -v '^-- ' "$work/out" > "$work/kept"
"$build/bin/run-case" --nobanner "$work/kept" > "$work/actual"
if [ "${UPDATE:-0}" = 1 ]; then cp "$work/actual" "$here/caller.out"; exit 0; fi
"$build/bin/run-case" --nobanner "$here/caller.out" > "$work/expected"
diff -u "$work/expected" "$work/actual" || { echo "caller: output differs"; exit 1; }
[ $rc -eq 0 ] || { echo "caller: exit code $rc"; exit 1; }
