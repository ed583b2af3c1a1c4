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
words() { tr ' ' '\n' | grep -v '^$' | sort -u; }
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
engine=$(nm -D --defined-only "$full" | awk '{print $3}' | sort -u)
imports=$(nm -D --undefined-only "$lib" | awk '{print $2}' | grep -E '^[A-Z][A-Z0-9_]*$' | sort -u)
fail=0
extra=$(comm -23 <(echo "$exported") <(echo $allowed | words))
[ -z "$extra" ] || { echo "exported but not allowed:" $extra; fail=1; }
missing=$(comm -23 <(comm -12 <(echo $allowed | words) <(echo "$engine")) <(echo "$exported"))
[ -z "$missing" ] || { echo "engine functions not exported:" $missing; fail=1; }
for f in INIT SIZEOFTVRTYPE TAVRO COMMND SOLVER; do
  echo "$exported" | grep -qx "$f" || { echo "missing export: $f"; fail=1; }
done
foreign=$(comm -23 <(echo "$imports") <(echo $hostfns | words))
[ -z "$foreign" ] || { echo "imported call-backs that no callable host supplies:" $foreign; fail=1; }
[ $fail -eq 0 ] && echo "exports: $(echo "$exported" | wc -l) allowed functions; imports: $(echo $imports)"
exit $fail
