#!/usr/bin/env bash
# Peak memory and wall time of one autoplayed run of the game against a
# hostile banner server (400 banners of 2048 x 2048 pictures, every 50th the
# SVG behind a JPEG start) and against one small banner, same seed and same
# game time; runs interleaved, medians printed, and the ratio of the two.
#
#   bench/hostile-banners.sh [BUILD_DIR] [GAME_SECONDS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
SECONDS_OF_GAME="${2:-3000}"
RUNS="${3:-5}"
work=$(mktemp -d)
trap 'kill "${servers[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

declare -A url
servers=()
for mode in small many_large; do
  "$BUILD/hostile-server" --mode "$mode" >"$work/$mode.url" 2>/dev/null &
  servers+=($!)
  for _ in $(seq 100); do [ -s "$work/$mode.url" ] && break; sleep 0.05; done
  url[$mode]=$(head -n1 "$work/$mode.url")
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

for run in $(seq "$RUNS"); do
  for mode in small many_large; do
    data="$work/data-$mode-$run"
    /usr/bin/time -f "%e %M" -o "$work/time" "$BUILD/sixpockets" --headless --fast --autoplay --seed 5 \
      --data-dir "$data" --server-host "${url[$mode]}" --quit-after "$SECONDS_OF_GAME" 2>"$work/log" >/dev/null
    read -r wall kib <"$work/time"
    ends=$(grep -c "включается реклама" "$work/log" || true)
    pictures=$(find "$data" -name '*.jpg' | wc -l)
    echo "$mode run $run: ${wall}s, peak ${kib} KiB, ${ends} level ends, ${pictures} pictures cached"
    echo "$wall" >>"$work/$mode.wall"
    echo "$kib" >>"$work/$mode.kib"
    rm -rf "$data"
  done
done

for mode in small many_large; do
  w=$(median <"$work/$mode.wall")
  m=$(median <"$work/$mode.kib")
  echo "$mode: median ${w}s, median peak $((m / 1024)) MiB (${m} KiB)"
  eval "wall_$mode=$w"
done
awk -v a="$wall_many_large" -v b="$wall_small" 'BEGIN {printf "slow-down against one small banner: %.2f times\n", a / b}'
