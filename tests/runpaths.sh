#!/usr/bin/env bash
# The built programs, libraries and modules find the project's libraries beside themselves and
# nowhere else: a run path with an empty entry (or any other than $ORIGIN) makes the loader
# search the current directory, where a planted library would be loaded. A start that maps the
# links or the nonlinear solvers shows that they did not move back into the engine.
#   runpaths.sh BIN [links] [nonlinear]   - the modules whose libraries a start must not map
set -u
bin=$1
shift
libs=
for m in "$@"; do
  case $m in
    links) libs="$libs libodbc libminizip libpugixml libltdl" ;;
    nonlinear) libs="$libs libipopt libbonmin" ;;
  esac
done
# one readelf over every file (it passes over those that are not ELF): a process per file costs
# seconds on a busy machine
files=()
for f in "$bin"/*; do [ -f "$f" ] && files+=("$f"); done
readelf -d "${files[@]}" /dev/null 2>/dev/null | awk '
  /^File: / { name = substr($0, 7); sub(/.*\//, "", name) }
  /\((RUNPATH|RPATH)\)/ {
    path = $0; sub(/^[^[]*\[/, "", path); sub(/\][^]]*$/, "", path)
    if (path != "$ORIGIN") { printf "%s: run path '"'"'%s'"'"'\n", name, path; bad = 1 }
  }
  END { exit bad }'
fail=$?
# the loader's own list of what a start maps (what ldd asks it for), read in the shell
mapped=$'\n'
while read -r name _; do mapped+="$name"$'\n'; done < <(LD_TRACE_LOADED_OBJECTS=1 "$bin/tavro")
for lib in $libs; do
  if [[ $mapped == *$'\n'"$lib".* ]]; then echo "tavro maps $lib at start-up"; fail=1; fi
done
exit $fail
