#!/usr/bin/env bash
# The longest frames of a level's first seconds of play in a real window under Xvfb (Mesa's
# software renderer), with the driver's shader cache cold (a first start: a fresh
# XDG_CACHE_HOME, where Mesa keeps it) and warm (the same folder again). Each level plays its
# winning playthrough (the scope-in, the shot and the bullet camera come within its first
# seconds) with a "dump" every 8 ms added, and the frame times are read from the trace: a
# frame's "t" is the real time at its start, the lines before the first frame's are frame 0. Shown per level, size and cache, as the median
# (and worst) over the runs, in ms:
#   load:   the first frame (the level's load and first draw, start-up included);
#   early:  the longest of the frames of play in the first 3 s after it;
#   later:  the longest of the frames of play after those, to the end of the run.
# Usage: bench/first_frames.sh [RUNS] [BINARY...]   (run after a build; build/sniper by
# default; LEVELS="5 16 21 4" and SIZES="1920x1080 960x640" choose; SECONDS=8 how long each
# run plays). With several binaries their runs alternate, one of each in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
shift || true
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=(build/sniper)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$runs" "$work" "${LEVELS:-5 16 21 4}" "${SIZES:-1920x1080 960x640}" \
    "${SECONDS_PLAYED:-8}" "${binaries[@]}" <<'PY'
import json, os, statistics, subprocess, sys
runs, work, levels, sizes, seconds = int(sys.argv[1]), sys.argv[2], sys.argv[3].split(), \
    sys.argv[4].split(), float(sys.argv[5])
binaries = sys.argv[6:]

def timeline(level):
    # The winning playthrough's commands up to `seconds`, a dump every 8 ms, then quit.
    lines = []
    path = "tests/playthroughs/mission%02d-win.timeline" % int(level)
    if os.path.exists(path):
        for line in open(path):
            line = line.split("#", 1)[0].strip()
            if line and float(line.split()[0]) < seconds and line.split()[1] != "quit":
                lines.append((float(line.split()[0]), line))
    t = 0.0
    while t < seconds:
        lines.append((t, "%.3f dump" % t))
        t += 0.008
    lines.append((seconds, "%.3f quit" % seconds))
    lines.sort(key=lambda x: x[0])  # stable: a playthrough's own order is kept
    file = os.path.join(work, "level%s.timeline" % level)
    with open(file, "w") as f:
        f.write("\n".join(l for _, l in lines) + "\n")
    return file

def frames(binary, level, size, cache):
    data = os.path.join(work, "data")
    subprocess.run(["rm", "-rf", data], check=True)
    env = dict(os.environ, XDG_CACHE_HOME=cache)
    out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24" % size, binary, "--scene",
                          level, "--size", size, "--data-dir", data, "--input", timeline(level),
                          "--trace", "-"], capture_output=True, text=True, env=env).stdout
    starts = {}  # frame -> its "t"
    for line in out.splitlines():
        e = json.loads(line)
        starts.setdefault(e["frame"], e["t"])
    numbers = sorted(starts)
    # Only frames whose successor also wrote a line (a dump every 8 ms: nearly all).
    times = [(n, (starts[n + 1] - starts[n]) * 1000) for n in numbers if n >= 1 and n + 1 in starts]
    if not times or times[0][0] != 1:
        return None
    load = times[0][1]
    early_end = starts[1] + load / 1000 + 3.0
    early = [ms for n, ms in times[1:] if starts[n] < early_end]
    later = [ms for n, ms in times[1:] if starts[n] >= early_end]
    return load, max(early or [0]), max(later or [0])

results = {}
for run in range(runs):
    for level in levels:
        for size in sizes:
            for binary in binaries:
                cache = os.path.join(work, "cache")
                subprocess.run(["rm", "-rf", cache], check=True)
                for kind in ("cold", "warm"):
                    r = frames(binary, level, size, cache)
                    if r:
                        results.setdefault((binary, level, size, kind), []).append(r)

def show(values):
    return "%6.1f (%6.1f)" % (statistics.median(values), max(values))

print("%-24s %5s %-10s %-5s %16s %16s %16s" % ("binary", "level", "size", "cache", "load",
                                               "early", "later"))
for level in levels:
    for size in sizes:
        for kind in ("cold", "warm"):
            for binary in binaries:
                rs = results.get((binary, level, size, kind))
                if not rs:
                    print("%-24s %5s %-10s %-5s failed" % (binary, level, size, kind))
                    continue
                print("%-24s %5s %-10s %-5s %16s %16s %16s" % (
                    binary[-24:], level, size, kind, show([r[0] for r in rs]),
                    show([r[1] for r in rs]), show([r[2] for r in rs])))
PY
