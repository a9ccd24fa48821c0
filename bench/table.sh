#!/usr/bin/env bash
# The speed table: every figure of it measured in one run, each beside its
# anchor (the counting viewport, the fitted redraw, find), as medians of
# processor time.
#
#   bench/table.sh [BUILD_DIR]          default build
#   VEXLO_BENCH_BEFORE=OLD_BUILD/bin bench/table.sh
#                                       the whole-process rows of the build before beside
#
# VEXLO_TABLE_REPETITIONS sets the repetitions (default 5).
set -euo pipefail
build="${1:-build}"
repetitions="${VEXLO_TABLE_REPETITIONS:-5}"
bench="$build/bench/vexlo_bench"
if [ ! -x "$bench" ]; then
  echo "table: no $bench; build first (cmake --build $build)" >&2
  exit 2
fi
rows='Process/(RealDrawing|PlotLaserJet)|BM_ViewerRedraw/drawing:1/zoom:(1|100)$'
rows+='|BM_GeneratedDrawingTo(Framebuffer|Counter|CountingDriver)$|ScanTree/|FindTree/'
"$bench" --benchmark_filter="$rows" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
  awk -v before="${VEXLO_BENCH_BEFORE:-}" '
    # NAME TIME ms CPU ms ITERATIONS ...: the manual rows time the measured
    # process (TIME), the others the benchmark itself (CPU).
    $1 ~ /_median$/ && $3 == "ms" {
      name = $1
      sub(/_median$/, "", name)
      manual = name ~ /manual_time/
      sub(/\/(iterations:[0-9]+\/)?manual_time$/, "", name)
      sub(/\/iterations:[0-9]+$/, "", name)
      ms[name] = manual ? $2 : $4
    }
    function show(label, value) { printf "%-58s %s\n", label, value }
    function time(name) { return (name in ms) ? sprintf("%.2f ms", ms[name]) : "(not run)" }
    function ratio(a, b) {
      return (a in ms && b in ms && ms[b] > 0) ? sprintf("%.2f (%.2f ms / %.2f ms)", ms[a] / ms[b], ms[a], ms[b]) : "(not run)"
    }
    END {
      show("work", "figure")
      show("COVRPAGE open, draw, exit headless", time("Process/RealDrawing") \
           (before != "" ? ", before " time("Process/RealDrawing/before") : ""))
      show("generated 100k-entity drawing, one redraw, fitted view", time("BM_ViewerRedraw/drawing:1/zoom:1"))
      show("the same zoomed 100 times / fitted", ratio("BM_ViewerRedraw/drawing:1/zoom:100", "BM_ViewerRedraw/drawing:1/zoom:1"))
      show("framebuffer / counting viewport, generated drawing", ratio("BM_GeneratedDrawingToFramebuffer", "BM_GeneratedDrawingToCounter"))
      show("  of it the display path, to a driver that counts", ratio("BM_GeneratedDrawingToCountingDriver", "BM_GeneratedDrawingToCounter"))
      show("  and the driver drawing into its framebuffer", ratio("BM_GeneratedDrawingToFramebuffer", "BM_GeneratedDrawingToCountingDriver"))
      show("tree scan / find, 1,111 folders", ratio("ScanTree/1", "FindTree/1"))
      show("tree scan / find, 11,101 folders", ratio("ScanTree/10", "FindTree/10"))
      show("first tree scan of a program / find, 1,111 folders", ratio("FirstScanTree/1", "FindTree/1"))
      show("first tree scan of a program / find, 11,101 folders", ratio("FirstScanTree/10", "FindTree/10"))
      show("100k-vector LaserJet plot, whole process", time("Process/PlotLaserJet") \
           (before != "" ? ", before " time("Process/PlotLaserJet/before") : ""))
    }'
