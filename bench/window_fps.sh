#!/usr/bin/env bash
# Frames per second of the home and briefing scenes and of two levels (mission 4, a car ride, and mission 5) in a
# real window under Xvfb (Mesa's software renderer), at 960 x 640 and 1920 x 1080, and the
# time from start to the first drawn frame. Usage: bench/window_fps.sh [SECONDS]   (run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-8}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf '%-14s %-10s %8s %12s\n' scene size fps first-frame-s
for scene in FirstScreen Story_Target Mission04 Mission05; do
  for size in 960x640 1920x1080; do
    trace=$(xvfb-run -a -s "-screen 0 ${size}x24" build/sniper --scene "$scene" --size "$size" \
              --data-dir "$data" --seconds "$seconds" --trace - 2>/dev/null)
    echo "$trace" | python3 -c '
import json, sys
scene, size = sys.argv[1], sys.argv[2]
drawn = end = None
for line in sys.stdin:
    e = json.loads(line)
    if e["ev"] == "drawn": drawn = e["wall"]
    if e["ev"] == "end": end = e
fps = end["frames"] / end["real"]
print("%-14s %-10s %8.1f %12.3f" % (scene, size, fps, drawn))
' "$scene" "$size"
  done
done
