#!/usr/bin/env bash
# Start-up as a player feels it, over several runs (median and worst, in ms):
#   window:   from starting the program to its first frame on the screen, under Xvfb (Mesa's
#             software renderer), with an empty picture cache (a first start) and with the cache
#             a first start left. Timed from outside: from the moment the program is started
#             (its loading and linking included) to the moment its "drawn" trace line (written
#             after the first frame's swap) arrives. One Xvfb serves every run, so its own
#             start stays out. The program's own "wall" field (seconds since its code began
#             running) is shown beside it.
#   headless: process start to the end of the home scene's first frame, through the launch
#             scene (the whole process is timed, its exit included).
# Usage: bench/startup.sh [RUNS] [BINARY...]   (run after a build; build/sniper by default).
# With several binaries their runs alternate, one of each in turn, so that a machine whose
# load drifts weighs on each alike.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
shift || true
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=(build/sniper)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 - "$runs" "$data" "${binaries[@]}" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time
runs, data, binaries = int(sys.argv[1]), sys.argv[2], sys.argv[3:]

def headless(binary, env):
    # The launch scene hands over to the home scene after one second of play; one more frame
    # is the home scene's first.
    start = time.perf_counter()
    out = subprocess.run([binary, "--headless", "--data-dir", data, "--seconds",
                          str(1.0 + 2.5 / 60), "--trace", "-"], capture_output=True, text=True,
                         check=True, env=env).stdout
    took = time.perf_counter() - start
    assert '"FirstScreen"' in out, "the home scene did not load"
    return took, None

def window(binary, env, cold):
    if cold:
        shutil.rmtree(env["XDG_CACHE_HOME"], ignore_errors=True)
    start = time.perf_counter()
    game = subprocess.Popen([binary, "--data-dir", data, "--seconds", "0.5", "--trace", "-"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    took = wall = None
    for line in game.stdout:
        e = json.loads(line)
        if e["ev"] == "drawn" and took is None:
            took, wall = time.perf_counter() - start, e.get("wall")
    if game.wait() != 0 or took is None:
        raise SystemExit("%s: no frame was drawn" % binary)
    return took, wall

# One X server for every window run; it says which display it took once it is ready.
read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "960x640x24",
                         "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
os.close(write_end)
with os.fdopen(read_end) as f:
    display = f.readline().strip()
try:
    envs = {}
    for i, binary in enumerate(binaries):
        envs[binary] = dict(os.environ, DISPLAY=":" + display,
                            XDG_CACHE_HOME=os.path.join(data, "cache%d" % i))  # never the user's
    cases = (("headless, to the first home frame", headless),
             ("window, first drawn, cold cache", lambda b, e: window(b, e, True)),
             ("window, first drawn, warm cache", lambda b, e: window(b, e, False)))
    print("%-34s %-28s %9s %9s %12s" % ("start-up", "binary", "median-ms", "worst-ms",
                                        "wall-median"))
    for name, measure in cases:
        times = {b: [] for b in binaries}
        walls = {b: [] for b in binaries}
        for _ in range(runs):
            for b in binaries:
                took, wall = measure(b, envs[b])
                times[b].append(took * 1000)
                if wall is not None:
                    walls[b].append(wall * 1000)
        for b in binaries:
            w = "%12.1f" % statistics.median(walls[b]) if walls[b] else "%12s" % "-"
            print("%-34s %-28s %9.1f %9.1f %s" % (name, b[-28:], statistics.median(times[b]),
                                                 max(times[b]), w))
finally:
    xvfb.terminate()
    xvfb.wait()
PY
