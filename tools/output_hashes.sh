#!/usr/bin/env bash
# What the programs of one build send and draw, as hashes: for every drawing
# and slide of the shared test data, the samples and a generated drawing, the
# display driver's packet log, the screens (fitted, zoomed in, zoomed in
# again) and the printer data of a plot. Given a second build it compares the
# two, so that a change meant to be invisible can be shown to be.
#
#   tools/output_hashes.sh BIN                  print the hashes of BIN's programs
#   tools/output_hashes.sh OLD_BIN NEW_BIN      compare; exit 1 when any differs
#
# BIN is a build's program folder (build/bin); its programs are copied, so
# the build itself is not written to. The plots start from BIN's settings
# (VEXLO-A.CFG), or from VEXLO_HASH_SETTINGS. VEXLO_TESTDATA names the test data
# (default ../shared/testdata beside the repository).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
testdata="${VEXLO_TESTDATA:-$here/../shared/testdata}"

if (($# == 2)); then
  # Both builds plot with the first one's settings.
  export VEXLO_HASH_SETTINGS="$1/VEXLO-A.CFG"
  old="$(mktemp)" new="$(mktemp)"
  trap 'rm -f "$old" "$new"' EXIT
  "$0" "$1" >"$old"
  "$0" "$2" >"$new"
  if diff "$old" "$new" >/dev/null; then
    echo "identical: $(wc -l <"$new") outputs"
    exit 0
  fi
  echo "different outputs (old, new):"
  diff "$old" "$new" | grep '^[<>]' || true
  exit 1
fi
if (($# != 1)) || [ ! -x "$1/vexloadi" ]; then
  echo "usage: $0 BIN [OTHER_BIN]   (BIN holds vexloadi)" >&2
  exit 2
fi
bin="$(cd "$1" && pwd)"

work="$(mktemp -d /tmp/vexlo-output-hashes-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# The program drive: the build's programs and files, and settings that plot
# on the printer (LPT1 goes to a file).
mkdir -p "$work/prog" "$work/c"
cp -r "$bin/." "$work/prog/"
cp "${VEXLO_HASH_SETTINGS:-$bin/VEXLO-A.CFG}" "$work/settings"

hash() { sha256sum "$1" | cut -c1-16; }

# The packet log with the far addresses in packets blanked: the PC hands out
# data segments in the order it first sees each block, and a block on the
# stack lies where the build's code puts it, so those words differ between
# builds that send the same packets. What they point at (a string, the
# pointer shape, a save buffer) shows in the screens.
packets() {
  awk '$1 == 29 || $1 == 30 || $1 == 31 { $13 = $14 = $15 = $16 = "xx" }
       $1 == 33 { $9 = $10 = $11 = $12 = "xx" }
       { print }' "$1" >"$1.masked"
  hash "$1.masked"
}

# One file: opened on the command line from drive C, shown fitted, zoomed
# into a window at the middle twice (text and arcs mostly off the screen),
# back to the fitted view, plotted on the LaserJet upright and on the Epson
# turned (the settings as installed, then printer and orientation changed),
# and left.
run_one() {
  local label="$1" file="$2" keys="$3"
  rm -rf "${work:?}/c"/* "$work/shots" "$work/adi.log"* "$work/lpt1.prn"
  cp "$file" "$work/c/"
  cp "$work/settings" "$work/prog/VEXLO-A.CFG"
  local name
  name="$(basename "$file")"
  local rc=0
  (cd "$work/c" && env -i PATH="$PATH" HOME="$work" VEXLO_HOST=headless VEXLO_MOUSE=auto \
    VEXLO_DRIVES="C=$work/c" VEXLO_SCREEN_DIR="$work/shots" VEXLO_ADI_LOG="$work/adi.log" \
    VEXLO_LPT1="file:$work/lpt1.prn" VEXLO_IDLE_EXIT=3 VEXLO_KEYS="$keys" \
    "$work/prog/vexloadi" "$name" >"$work/stdout" 2>"$work/stderr") || rc=$?
  local line="$label rc=$rc"
  [ -f "$work/adi.log" ] && line+=" adi=$(packets "$work/adi.log")"
  line+=" out=$(hash "$work/stdout")"
  local shot
  for shot in "$work/shots"/*; do
    [ -f "$shot" ] && line+=" $(basename "$shot")=$(hash "$shot")"
  done
  [ -f "$work/lpt1.prn" ] && line+=" lpt1=$(hash "$work/lpt1.prn")"
  [ -f "$work/c/\$PF.TMP" ] && line+=" pf=$(hash "$work/c/\$PF.TMP")"
  echo "$line"
}

drawing_keys='{shot fit}{mouseto 470,360}{click left}{mouseto 554,424}{click left}{shot zoom}'
drawing_keys+='{mouseto 500,380}{click left}{mouseto 524,396}{click left}{shot zoom2}'
drawing_keys+='{Home}{shot back}P{Enter}{shot plotted}P0Y3{Enter}{Esc}'
slide_keys='{shot fit}{Esc}'

for f in "$bin"/*.DWG; do
  run_one "sample/$(basename "$f")" "$f" "$drawing_keys"
done
"$bin/../tools/make_large_drawing" "$work/GEN.DWG" 20000 >/dev/null
run_one "generated/GEN.DWG" "$work/GEN.DWG" "$drawing_keys"

if [ -d "$testdata" ]; then
  while IFS=$'\t' read -r path _ _ _ _ _ kind _; do
    case "$kind" in
      DWG) run_one "$path" "$testdata/$path" "$drawing_keys" ;;
      SLD) run_one "$path" "$testdata/$path" "$slide_keys" ;;
    esac
  done < <(tail -n +2 "$testdata/MANIFEST.tsv")
else
  echo "# no test data at $testdata: samples and the generated drawing only" >&2
fi
