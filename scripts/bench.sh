#!/usr/bin/env bash
# usage: scripts/bench.sh [REPETITIONS] [OTHER.dll]
#
# Builds and runs the benchmarks, the buffer natively and the real DLL under
# Wine, prints the ratios their targets are stated in and draws
# docs/benchmarks.png. Figures, not tests: CI builds the benchmark programs
# but never runs them.
#
# REPETITIONS of the buffer benchmark default to 9. OTHER.dll is another
# build of history.dll, measured beside this one in the same run: every
# figure but the 64 MiB lines, each beside floors of its own. The DLL
# benchmark runs DLL_RUNS times (default 3), with the load average printed
# before each, and each figure is shown as its range over the runs.
# Run nothing else that loads the DLL meanwhile: it takes the instance mutex.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib.sh
answer_help "$@"

repetitions=${1:-9}
other=${2:-}
runs=${DLL_RUNS:-3}
results=build/bench-results

# Debian's own Python, where its matplotlib is installed, whatever else is
# first on the PATH.
python=/usr/bin/python3
if ! dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    python3-matplotlib >/dev/null
fi
build_preset bench buffer_benchmark
build_preset windows dll_benchmark
mkdir -p "$results"

echo "== machine"
echo "cpus:  $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "wine:  $(wine --version)"
echo "load:  $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== store, native (Google Benchmark, median of $repetitions interleaved runs)"
# Interleaved repetitions spread a busy moment of the machine over every
# benchmark instead of one.
build/bench/bench/buffer_benchmark \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/buffer.json" --benchmark_out_format=json >/dev/null 2>&1
"$python" bench/ratios.py "$results/buffer.json"

if [ -n "$other" ]; then
  cp "$other" build/windows/bin/history_other.dll
fi
dll_results=()
for run in $(seq "$runs"); do
  echo "== DLL under Wine, run $run of $runs (medians of repetitions), load: $(cut -d' ' -f1-3 /proc/loadavg)"
  (cd build/windows/bin && "$root/scripts/wine-run.sh" dll_benchmark.exe ${other:+--other=history_other.dll}) |
    tr -d '\r' |
    tee "$results/dll-$run.txt"
  dll_results+=("$results/dll-$run.txt")
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== ratios, each the range over $runs runs"
"$python" bench/ratios.py "$results/buffer.json" "${dll_results[@]}"

"$python" bench/plot_figures.py "$results/dll-1.txt" docs/benchmarks.png
echo "== plot: docs/benchmarks.png"
