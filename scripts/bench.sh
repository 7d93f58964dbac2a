#!/usr/bin/env bash
# Builds and runs the benchmarks, the store natively and the real DLL under
# Wine, and prints the ratios their targets are stated in. Figures, not
# tests: CI builds the benchmark programs but never runs them.
#
# Usage: scripts/bench.sh [repetitions]   (default 9)
# Run nothing else that loads the DLL meanwhile: it takes the instance mutex.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-9}
results=build/bench-results
jobs=$(nproc)

scripts/setup.sh >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target store_benchmark >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target dll_benchmark >/dev/null
mkdir -p "$results"

echo "== machine"
echo "cpus:  $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "wine:  $(wine --version)"
echo "load:  $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== store, native (Google Benchmark, median of $repetitions interleaved runs)"
# Interleaved repetitions spread a busy moment of the machine over every
# benchmark instead of one.
build/bench/bench/store_benchmark \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/store.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$results/store.json" <<'EOF'
import json, sys
rows = [row for row in json.load(open(sys.argv[1]))["benchmarks"]
        if row.get("aggregate_name") == "median"]
rows.sort(key=lambda row: (row["family_index"], row["per_family_instance_index"]))
for row in rows:
    print(f'{row["run_name"]:<40} {row["real_time"]:>12.3f} {row["time_unit"]}')
EOF

echo "== DLL under Wine (median of repeated runs)"
(cd build/windows/bin && ../../../scripts/wine-run.sh dll_benchmark.exe) | tr -d '\r' |
  tee "$results/dll.txt"

echo "== ratios"
python3 - "$results/store.json" "$results/dll.txt" <<'EOF'
import json, sys

scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
store = {}
for row in json.load(open(sys.argv[1]))["benchmarks"]:
    if row.get("aggregate_name") == "median":
        store[row["run_name"]] = row["real_time"] * scale[row["time_unit"]]
dll = {}
for line in open(sys.argv[2]):
    fields = line.split()
    if len(fields) == 3 and fields[0] != "figure":
        dll[fields[0]] = float(fields[1])

def show(label, value, target=None, met=None):
    verdict = "" if target is None else f'  target {target}: {"met" if met else "MISSED"}'
    print(f"{label:<62} {value:8.2f}{verdict}")

floor = {lines: store[f"memcpyFloor_lines/{lines}"] for lines in (100, 10000)}
write = store["writeHistoryReport_lines/sse2/10000"] / floor[10000]
show("reply written into its block / memcpy floor, 10000 lines", write, "<= 2.5", write <= 2.5)
show("reply written into its block / memcpy floor, 100 lines",
     store["writeHistoryReport_lines/sse2/100"] / floor[100])
for lines in (100, 10000):
    show(f"reply written, plain routines / memcpy floor, {lines} lines",
         store[f"writeHistoryReport_lines/plain/{lines}"] / floor[lines])
for lines in (100, 10000):
    show(f"reply as a new string / memcpy floor, {lines} lines",
         store[f"buildHistoryReport_lines/{lines}"] / floor[lines])
show("chain walk alone / memcpy floor, 10000 lines",
     store["chainWalk_lines/10000"] / floor[10000])
for lines in (100, 10000):
    ratio = store[f"naiveReport_lines/{lines}"] / store[f"buildHistoryReport_lines/{lines}"]
    show(f"naive reply / our reply, {lines} lines", ratio, ">= 2", ratio >= 2)
for capacity in (100, 10000, 100000):
    ratio = store[f"naiveAppend_full/{capacity}"] / store[f"appendLine_full/{capacity}"]
    show(f"naive append / our append, capacity {capacity}", ratio, ">= 2", ratio >= 2)
flat = store["appendLine_full/100000"] / store["appendLine_full/100"]
show("our append, capacity 100000 / capacity 100", flat, "<= 1.2 (flat)", flat <= 1.2)
show("naive trim / our trim, 100000 to 10 lines",
     store["naiveSetCapacity_trim/iterations:30"] / store["setCapacity_trim/iterations:30"])

ours = dll["chat.ours.threads8"] / dll["chat.ours.threads1"]
platform = dll["chat.baseline.threads8"] / dll["chat.baseline.threads1"]
show("DLL chat, 8 threads / 1 thread, ours", ours)
show("DLL chat, 8 threads / 1 thread, platform baseline", platform)
show("DLL chat scaling, ours / platform baseline", ours / platform,
     ">= 1 (no worse)", ours / platform >= 1)
show("DLL chat, 1 thread, ours / platform baseline",
     dll["chat.ours.threads1"] / dll["chat.baseline.threads1"])
reply = dll["reply.ours"] / dll["reply.baseline.allocAndCopy"]
show("DLL reply, 10000 lines / fresh block plus copy", reply, "<= 1.2", reply <= 1.2)
show("DLL reply, 10000 lines / memcpy", dll["reply.ours"] / dll["reply.baseline.memcpy"])
wait = dll["chat.ours.waitDuringReply"]
show("DLL longest chat wait during a 10000-line reply / the reply", wait, "<= 0.1", wait <= 0.1)
show("the same for the platform floor (one copy under the lock)",
     dll["chat.baseline.waitDuringReply"])
show("DLL longest chat wait during the reply, ours / platform floor",
     dll["chat.ours.longestWaitDuringReply"] / dll["chat.baseline.longestWaitDuringReply"])
show("DLL reply, 100 lines / fresh block plus copy",
     dll["reply100.ours"] / dll["reply100.baseline.allocAndCopy"])
EOF
