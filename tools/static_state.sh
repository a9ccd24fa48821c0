#!/usr/bin/env bash
# The mutable statics of the built programs and of the PC: every object of
# namespace scope or a function-local static that lives in writable data
# (.data, .bss and their thread-local kin; relocated constants excepted),
# read from the object files with nm. State belongs to the state records and
# the parts of the machine; the few statics that may stay are listed, each
# with why, in the allowlist. Fails on one that is not listed, and on a
# listed one that is gone (so that the list stays true).
#
#   tools/static_state.sh ALLOWLIST LIBRARY_OR_OBJECT_DIR...
#
# A library is read whole; of an object folder (a program's, such as
# build/vexloadi/CMakeFiles/vexloadi.dir) its *.o files are. The allowlist has one entry a
# line, "symbol # why", the symbol as `nm -C` names it; "#" starts a comment.
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 ALLOWLIST LIBRARY_OR_OBJECT_DIR..." >&2
  exit 2
fi
allowlist="$1"
shift

found="$(mktemp)" allowed="$(mktemp)" raw="$(mktemp)"
trap 'rm -f "$found" "$allowed" "$raw"' EXIT

# nm's sysv lines: name|value|class|type|size|line|section, after a line
# "Symbols from FILE[MEMBER]:" for each object.
scan() {
  nm -C --defined-only -f sysv "$1" | awk -F'|' '
    /^Symbols from / { object = $0; sub(/^Symbols from /, "", object); sub(/:$/, "", object); next }
    {
      class = $3; gsub(/ /, "", class)
      if (class !~ /^[bBdDuV]$/) next
      section = $7; gsub(/[ \t]/, "", section)
      if (section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
      name = $1; sub(/ +$/, "", name)
      # What the compiler makes: type descriptions and the guards of
      # function-local statics (the statics themselves are listed).
      if (name ~ /^(typeinfo|vtable|VTT|construction vtable|guard variable|DW\.ref)/) next
      if (name ~ /^(std::|__gnu_cxx::)/) next
      n = split(object, parts, "/")
      print name "\t" parts[n]
    }' >>"$raw"
}

objects=0
for place in "$@"; do
  if [ -f "$place" ]; then
    objects=$((objects + 1))
    scan "$place"
  elif [ -d "$place" ]; then
    while IFS= read -r -d '' object; do
      objects=$((objects + 1))
      scan "$object"
    done < <(find "$place" -name '*.o' -print0)
  else
    echo "static_state: no $place (is the tree built?)" >&2
    exit 2
  fi
done
sort -t$'\t' -k1,1 -u "$raw" >"$found"

if ((objects == 0)); then
  echo "static_state: nothing to read" >&2
  exit 2
fi

status=0
while IFS= read -r line; do
  case "$line" in
    '' | '#'*) continue ;;
  esac
  symbol="${line%%#*}"
  symbol="${symbol%"${symbol##*[![:space:]]}"}"
  why="${line#*#}"
  if [ "$symbol" = "$line" ] || [ -z "${why// /}" ]; then
    echo "static_state: an entry without its reason: $line"
    status=1
  fi
  printf '%s\n' "$symbol" >>"$allowed"
done <"$allowlist"

while IFS=$'\t' read -r symbol object; do
  if ! grep -Fxq -- "$symbol" "$allowed"; then
    echo "a mutable static outside the records: $symbol ($object)"
    status=1
  fi
done <"$found"

while IFS= read -r symbol; do
  if ! cut -f1 "$found" | grep -Fxq -- "$symbol"; then
    echo "listed as allowed but no longer there (take it out of $(basename "$allowlist")): $symbol"
    status=1
  fi
done <"$allowed"

if ((status == 0)); then
  echo "static_state: $(wc -l <"$found") statics in $objects libraries and objects, each allowed for its reason"
fi
exit $status
