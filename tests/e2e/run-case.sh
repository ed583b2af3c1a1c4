#!/usr/bin/env bash
# Runs one end-to-end case in a scratch directory: the console host reads CASE.tvs on standard
# input; its standard output must equal CASE.out. Files named CASE.*.in are copied into the
# scratch directory without the CASE. prefix and .in suffix. CASE.env (optional) holds lines
# NAME=VALUE exported for the run; CASE.show (optional) names files of the scratch directory
# whose contents are appended to the output after the run, each after a line "==== NAME".
# CASE.setup (optional) holds shell commands run in the scratch directory before the host starts
# (to set a file's mode, or to make a folder or a symbolic link).
# CASE.grep (optional) holds an extended regular expression: only the lines of the output that
# match it are compared (for traces, whose full text is too long to review).
# When CASE.setup leaves a file .input in the scratch directory, the host reads that on standard
# input instead (for input too large to keep in the repository: the setup makes it, $0 names
# the setup, so the case's own .tvs can be its start).
# CASE.rc (optional) holds the exit status the host must end with (else 0).
# The start-up banner is left out of the output and of CASE.out (nobanner.awk), except in a case
# with a file CASE.banner.
# UPDATE=1 rewrites CASE.out.
set -u
tavro=$(realpath "$1"); case=$(realpath -s "$2")   # a case may be a link to another's script
dir=$(dirname "$case"); name=$(basename "$case" .tvs)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for f in "$dir/$name".*.in; do
  [ -e "$f" ] || continue
  base=$(basename "$f" .in); cp "$f" "$work/${base#"$name".}"
done
[ -f "$dir/$name.setup" ] && ( cd "$work" && bash "$dir/$name.setup" )
args=()
[ -f "$dir/$name.args" ] && read -r -a args < "$dir/$name.args"
actual="$work/.actual"
envs=()
[ -f "$dir/$name.env" ] && mapfile -t envs < "$dir/$name.env"
# A case that does not end within a minute hangs: it fails instead of blocking the suite.
# CASE.timeout (optional) gives a slow case more seconds.
limit=${TAVRO_CASE_TIMEOUT:-60}
if [ -f "$dir/$name.timeout" ]; then read -r own < "$dir/$name.timeout"; [ "$own" -gt "$limit" ] && limit=$own; fi
input=$case
[ -f "$work/.input" ] && input=$work/.input
( cd "$work" && env "${envs[@]}" timeout "$limit" "$tavro" "${args[@]}" < "$input" > "$actual" 2>&1 )
rc=$?
want=0
[ -f "$dir/$name.rc" ] && read -r want < "$dir/$name.rc"
if [ -f "$dir/$name.show" ]; then
  while read -r f; do
    [ -n "$f" ] || continue
    echo "==== $f" >> "$actual"
    if [ -f "$work/$f" ]; then cat "$work/$f" >> "$actual"; else echo "(no such file)" >> "$actual"; fi
  done < "$dir/$name.show"
fi
if [ -f "$dir/$name.grep" ]; then
  grep -E -f "$dir/$name.grep" "$actual" > "$actual.kept"; mv "$actual.kept" "$actual"
fi
expected="$dir/$name.out"
if [ ! -f "$dir/$name.banner" ]; then
  here=$(dirname "$(realpath "$0")")
  awk -f "$here/nobanner.awk" "$actual" > "$actual.kept"; mv "$actual.kept" "$actual"
  [ -f "$expected" ] && { awk -f "$here/nobanner.awk" "$expected" > "$work/.expected"; expected=$work/.expected; }
fi
if [ "${UPDATE:-0}" = 1 ]; then cp "$actual" "$dir/$name.out"; exit 0; fi
if ! diff -u "$expected" "$actual"; then echo "e2e $name: output differs"; exit 1; fi
[ $rc -eq "$want" ] || { echo "e2e $name: exit code $rc, not $want"; exit 1; }
