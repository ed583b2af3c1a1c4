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
fail=0
for f in "$bin"/*; do
  [ -f "$f" ] && head -c 4 "$f" | grep -q ELF || continue
  path=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  if [ -n "$path" ] && [ "$path" != '$ORIGIN' ]; then echo "$(basename "$f"): run path '$path'"; fail=1; fi
done
mapped=$(ldd "$bin/tavro" | awk '{print $1}')
for lib in $libs; do
  if echo "$mapped" | grep -q "^$lib\."; then echo "tavro maps $lib at start-up"; fail=1; fi
done
exit $fail
