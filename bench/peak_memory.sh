#!/usr/bin/env bash
# Peak memory (maximum resident set, MiB) of a minute of mission 5: headless (a simulated
# minute, frames back to back) and in a window under Xvfb (a real minute).
# Usage: bench/peak_memory.sh [SECONDS]   (run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 - "$seconds" "$data" <<'PY'
import subprocess, sys
seconds, data = sys.argv[1], sys.argv[2]
play = ["build/sniper", "--scene", "Mission05", "--data-dir", data, "--seconds", seconds]
# A small parent that runs the game and prints its children's peak: inside xvfb-run, the X
# server is not counted.
PEAK = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True, "
        "stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")

def peak_mib(game, wrapper=()):
    out = subprocess.run(list(wrapper) + [sys.executable, "-c", PEAK] + game,
                         capture_output=True, text=True, check=True).stdout
    return int(out.split()[-1]) / 1024

print("%-30s %8s" % ("mission 5, " + seconds + " s", "peak-MiB"))
print("%-30s %8.1f" % ("headless", peak_mib(play + ["--headless"])))
print("%-30s %8.1f" % ("window 1920 x 1080",
                       peak_mib(play + ["--size", "1920x1080"],
                                ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"])))
PY
