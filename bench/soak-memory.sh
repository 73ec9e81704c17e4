#!/usr/bin/env bash
# The game playing on its own at real speed for a long time, its resident
# memory sampled from /proc/PID/status every STEP seconds. In a real window
# under an Xvfb of its own unless HEADLESS=1; WRAP runs the game under a tool
# (e.g. WRAP="heaptrack -o /tmp/soak"). Prints one line per sample
# ("seconds rss_kib") to OUT and a summary: start, end, peak, the slope of the
# last half.
#
#   bench/soak-memory.sh BUILD_DIR SECONDS [extra game options]
#
# DISPLAY_NUM picks the Xvfb display (default: a random free one from 100 to
# 999). A developer's tool, not CI's; needs xvfb (scripts/setup --measure).
set -euo pipefail
build="${1:?build dir}"
seconds="${2:?seconds}"
shift 2
game="$(cd "$build" && pwd)/sixpockets"
step="${STEP:-10}"
out="${OUT:-$(mktemp /tmp/soak-XXXXXX.rss)}"
work="$(mktemp -d)"
xpid="" gpid=""
cleanup() {
  for p in $gpid $xpid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

view=()
if [ "${HEADLESS:-0}" = 1 ]; then
  view=(--headless)
else
  display="${DISPLAY_NUM:-}"
  if [ -z "$display" ]; then
    for _ in $(seq 1 100); do
      n=$((RANDOM % 900 + 100))
      if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
    done
  fi
  [ -n "$display" ] || { echo "soak-memory: no free display number" >&2; exit 1; }
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/ready" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
  [ -s "$work/ready" ] || { echo "soak-memory: Xvfb did not start on :$display" >&2; exit 1; }
  export DISPLAY=":$display"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# shellcheck disable=SC2086
${WRAP:-} "$game" "${view[@]}" --autoplay --data-dir "$work/data" --quit-after "$seconds" "$@" \
  >"$work/game.log" 2>&1 &
gpid=$!
sleep 1
# Under a wrapper the game is the wrapper's child.
pid=$gpid
for _ in $(seq 1 50); do
  child=$(pgrep -P "$gpid" -x sixpockets || true)
  [ -n "$child" ] && { pid=$child; break; }
  [ "$(cat /proc/$gpid/comm 2>/dev/null)" = sixpockets ] && break
  sleep 0.2
done
start=$(date +%s)
: >"$out"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >>"$out"
  sleep "$step"
done
wait "$gpid" || true
gpid=""
echo "samples in $out; game log:"
tail -3 "$work/game.log"
awk 'NR == 1 {first = $2} {last = $2; t = $1; if ($2 > peak) peak = $2; s[NR] = $2; ts[NR] = $1}
     END {
       h = int(NR / 2) + 1
       slope = (t > ts[h]) ? (last - s[h]) / 1024 / ((t - ts[h]) / 60) : 0
       printf "seconds %d  start %.1f MiB  end %.1f MiB  peak %.1f MiB  last half %.3f MiB/min\n",
              t, first / 1024, last / 1024, peak / 1024, slope
     }' "$out"
