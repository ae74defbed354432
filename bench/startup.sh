#!/usr/bin/env bash
# Start-up as a player feels it, over several runs (median and worst, in ms):
#   window:   process start to the first drawn frame, under Xvfb (Mesa's software renderer),
#             with an empty picture cache (a first start) and with the cache a first start left;
#   headless: process start to the end of the home scene's first frame, through the launch
#             scene (the whole process is timed, its exit included).
# Usage: bench/startup.sh [RUNS]   (run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_CACHE_HOME="$data/cache" # never the user's own
python3 - "$runs" "$data" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time
runs, data = int(sys.argv[1]), sys.argv[2]

def headless():
    # The launch scene hands over to the home scene after one second of play; one more frame
    # is the home scene's first.
    start = time.perf_counter()
    out = subprocess.run(["build/sniper", "--headless", "--data-dir", data, "--seconds",
                          str(1.0 + 2.5 / 60), "--trace", "-"], capture_output=True, text=True,
                         check=True).stdout
    took = time.perf_counter() - start
    assert '"FirstScreen"' in out, "the home scene did not load"
    return took

def window(cold):
    if cold:
        shutil.rmtree(os.environ["XDG_CACHE_HOME"], ignore_errors=True)
    out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 960x640x24", "build/sniper",
                          "--data-dir", data, "--seconds", "1.5", "--trace", "-"],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        e = json.loads(line)
        if e["ev"] == "drawn":
            return e["wall"]
    raise SystemExit("no frame was drawn")

print("%-34s %9s %9s" % ("start-up", "median-ms", "worst-ms"))
for name, measure in (("headless, to the first home frame", headless),
                      ("window, first drawn, cold cache", lambda: window(True)),
                      ("window, first drawn, warm cache", lambda: window(False))):
    times = [measure() * 1000 for _ in range(runs)]
    print("%-34s %9.1f %9.1f" % (name, statistics.median(times), max(times)))
PY
