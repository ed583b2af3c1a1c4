#!/usr/bin/env bash
# The callable-library build's symbol lists: Tavrfd80 exports only the engine functions that a
# callable-library host calls (each of them that the engine has, as Tavrf80 shows), and imports
# from its host only the host's functions; every other call-back is its own.
set -u
lib=$1 full=$2
allowed="INIT SIZEOFTVRTYPE INTMEM SETBLK RLSBLK TAVRO COMMND GENMOD SOLVER OUTSOL DORANGE
DODEBUG LOOK2 GETNOPT EXPORTX DBUSER ERRMSH LINKTOTAVR GETCONFIG PUTCONFIG RETTOLS RECTOLS TSTOPT
CREATEPERVA DELETEPERVA DODIVE DORVRT DVRTOUT RVRTOUT LOADMPS GETMODELSIZE GETMODEL"
hostfns="GETCALLINPUT SIGERROR WINDOZ STSGNC NWATSUPC WATSUPGEN GETPTRVALS PUTPTRVALS SIGBOXF"
declare -A isallowed=() ishost=() isexported=()
for f in $allowed; do isallowed[$f]=1; done
for f in $hostfns; do ishost[$f]=1; done
# One readelf over both libraries (a process costs more than the lists' work): each dynamic
# symbol as "E NAME" (defined by the library), "F NAME" (defined by the full engine) or "I NAME"
# (an upper-case name the library imports), sorted.
lists=$(readelf -W --dyn-syms "$lib" "$full" | awk -v lib="$lib" '
  /^File: / { file = substr($0, 7); next }
  $1 ~ /^[0-9]+:$/ && NF >= 8 {
    if (file == "" || file == lib) {
      if ($7 != "UND") print "E " $8
      else if ($8 ~ /^[A-Z][A-Z0-9_]*$/) print "I " $8
    } else if ($7 != "UND") print "F " $8
  }' | sort -u)
exported=() engine=() imports=()
while read -r kind name; do
  case $kind in
    E) exported+=("$name"); isexported[$name]=1 ;;
    F) engine+=("$name") ;;
    I) imports+=("$name") ;;
  esac
done <<< "$lists"
fail=0
extra=()
for f in "${exported[@]}"; do [ -n "${isallowed[$f]:-}" ] || extra+=("$f"); done
[ ${#extra[@]} -eq 0 ] || { echo "exported but not allowed:" "${extra[@]}"; fail=1; }
missing=()
for f in "${engine[@]}"; do
  [ -n "${isallowed[$f]:-}" ] && [ -z "${isexported[$f]:-}" ] && missing+=("$f")
done
[ ${#missing[@]} -eq 0 ] || { echo "engine functions not exported:" "${missing[@]}"; fail=1; }
for f in INIT SIZEOFTVRTYPE TAVRO COMMND SOLVER; do
  [ -n "${isexported[$f]:-}" ] || { echo "missing export: $f"; fail=1; }
done
foreign=()
for f in "${imports[@]}"; do [ -n "${ishost[$f]:-}" ] || foreign+=("$f"); done
[ ${#foreign[@]} -eq 0 ] || { echo "imported call-backs that no callable host supplies:" "${foreign[@]}"; fail=1; }
[ $fail -eq 0 ] && echo "exports: ${#exported[@]} allowed functions; imports: ${imports[*]}"
exit $fail
