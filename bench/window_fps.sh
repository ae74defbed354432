#!/usr/bin/env bash
# Frames per second of every scene in a real window under Xvfb (Mesa's software renderer), at
# 960 x 640 and 1920 x 1080, and the time from start to the first drawn frame. Every level is
# measured twice: as it opens, and "scoped", through the sight the player raises in its winning
# playthrough (the line of tests/playthroughs/missionNN-win.timeline that clicks the rifle's zoom
# or the car's come-out button is replayed, and the count starts a second after it).
# The rate is counted over the steady part of the run: from a mark a second in (or a second
# after raising the scope) to a mark at its end, so the load and the first frames' uploads stay
# out. Some scenes hold the game to 60 frames a second, so the work each frame costs is shown
# too: the CPU time of all the program's threads (llvmpipe's rasterisers included) per frame,
# between the same marks, and that of the main thread alone (the game's frame and the GL calls;
# the frame waits for it, while the rasterisers share the rest); they show headroom above the
# cap and are less swayed by a busy machine than the rate.
#
# Usage: bench/window_fps.sh [SECONDS] [SCENE...]   (run after a build; SNIPER=path picks the
# binary, build/sniper by default). SECONDS is how long each steady count lasts (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-6}
shift || true
scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
  scenes=(FirstScreen Story_Target Language Help Essential
          Mission01 Mission02 Mission03 Mission04 Mission05)
fi
sniper=${SNIPER:-build/sniper}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time and target of the click that raises the scope in a level's winning playthrough.
scope_line() {
  local n=${1#Mission}
  local file=tests/playthroughs/mission${n}-win.timeline
  [ -f "$file" ] || return 0
  grep -E '^[0-9.]+ click (touchZoom|ComeOutButton)\b' "$file" | head -1
}

measure() { # scene size mode
  local scene=$1 size=$2 mode=$3 timeline=$work/input.timeline start=1.0
  if [ "$mode" = scoped ]; then
    local line
    line=$(scope_line "$scene")
    [ -n "$line" ] || return 0
    start=$(python3 -c 'import sys; print(float(sys.argv[1]) + 1.0)' "${line%% *}")
    printf '%s\n' "$line" > "$timeline"
  else
    : > "$timeline"
  fi
  local end
  end=$(python3 -c 'import sys; print(float(sys.argv[1]) + float(sys.argv[2]))' "$start" "$seconds")
  printf '%s dump\n%s dump\n%s quit\n' "$start" "$end" "$end" >> "$timeline"
  rm -rf "$work/data" && mkdir "$work/data"
  rm -f "$work/pid"
  # shellcheck disable=SC2016
  xvfb-run -a -s "-screen 0 ${size}x24" sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" \
    "$sniper" --scene "$scene" --size "$size" --data-dir "$work/data" --input "$timeline" \
    --trace - 2>/dev/null |
    python3 -c '
import json, os, sys
pidfile, scene, size, mode = sys.argv[1:5]
tick = os.sysconf("SC_CLK_TCK")
def cpu():  # seconds of user and system time so far: of all threads, and of the main one
    pid = open(pidfile).read().strip()
    def used(stat):
        with open(stat) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick
    return used("/proc/%s/stat" % pid), used("/proc/%s/task/%s/stat" % (pid, pid))
drawn = None
marks = []
for line in sys.stdin:
    e = json.loads(line)
    if e["ev"] == "drawn" and drawn is None: drawn = e["wall"]
    if e["ev"] == "ui": marks.append((e, cpu()))
if drawn is None or len(marks) < 2:
    print("%-14s %-7s %-10s %8s %12s %12s %12s" % (scene, mode, size, "failed", "-", "-", "-"))
else:
    (a, ca), (b, cb) = marks[0], marks[1]
    frames = b["frame"] - a["frame"]
    fps = frames / (b["t"] - a["t"])
    ms = lambda i: 1000 * (cb[i] - ca[i]) / frames
    print("%-14s %-7s %-10s %8.1f %12.2f %12.2f %12.3f" % (scene, mode, size, fps, ms(0), ms(1), drawn))
' "$work/pid" "$scene" "$size" "$mode"
}

printf '%-14s %-7s %-10s %8s %12s %12s %12s\n' scene view size fps cpu-ms/frame main-ms/frame \
  first-frame-s
for scene in "${scenes[@]}"; do
  for mode in plain scoped; do
    for size in 960x640 1920x1080; do
      measure "$scene" "$size" "$mode"
    done
  done
done
