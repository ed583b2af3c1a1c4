#!/usr/bin/env bash
# tavrd80's -p values: each must be a finite decimal number. A value that is not (past the range
# of a double, hexadecimal, inf, nan, empty, with a blank) is named on the standard error and
# the host ends with status 2 before the engine starts; decimals in every written form are
# taken. Each line of the output: the values given, the exit status, the host's first line on
# the standard error; it must equal pointer_args.out.
#   pointer_args.sh TAVRD80
set -u
host=$1
here=$(dirname "$(realpath "$0")")
actual=$(
  for values in 1e999 -1e999 0x10 inf nan '' '1,,2' '1,' ' 1' '1 ' '.' '1e' '1.5e+' \
                '-2.5e3,+4,.5,6.,1E-400,0,-0'; do
    err=$("$host" -p "1=$values" < /dev/null 2>&1 >/dev/null)
    printf '[%s] %d %s\n' "$values" $? "$(head -n 1 <<< "$err")"
  done)
if [ "${UPDATE:-0}" = 1 ]; then printf '%s\n' "$actual" > "$here/pointer_args.out"; exit 0; fi
diff -u "$here/pointer_args.out" - <<< "$actual"
