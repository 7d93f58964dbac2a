"""Prints the ratios the benchmarks' targets are stated in, from the results
scripts/bench.sh leaves behind.

Usage: ratios.py store.json            the store's medians alone
       ratios.py store.json dll.txt    every ratio and its target"""

import sys

from results import dll_results, median_of, store_medians

STAMP_AND_LINE = 26 + 80
MEMORY_LINES = 100000
ROUTINE_LINES = 10000


def show(label, value, target=None, met=None):
    verdict = "" if target is None else f'  target {target}: {"met" if met else "MISSED"}'
    print(f"{label:<66} {value:9.2f}{verdict}")


def store_ratios(store):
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


def chat_ratios(dll):
    ours = dll["chat.ours.threads8"] / dll["chat.ours.threads1"]
    platform = dll["chat.baseline.threads8"] / dll["chat.baseline.threads1"]
    show("DLL chat, 8 threads / 1 thread, ours", ours)
    show("DLL chat, 8 threads / 1 thread, platform baseline", platform)
    show("DLL chat scaling, ours / platform baseline", ours / platform,
         ">= 1 (no worse)", ours / platform >= 1)
    show("DLL chat, 1 thread, ours / platform baseline",
         dll["chat.ours.threads1"] / dll["chat.baseline.threads1"])


def reply_ratios(dll, rows):
    reply = dll["reply.ours"] / dll["reply.baseline.allocAndCopy"]
    show("DLL reply, 10000 lines after chat / new block and copy", reply, "<= 1.2", reply <= 1.2)
    show("DLL reply, 10000 lines after chat / memcpy",
         dll["reply.ours"] / dll["reply.baseline.memcpy"])
    for row in rows["sweep"]:
        ratio = row["replyUs"] / row["replyFloorUs"]
        target = ("<= 1.2", ratio <= 1.2) if row["lines"] == ROUTINE_LINES else ()
        show(f'DLL reply, {row["lines"]:.0f} 80-byte lines / new block and copy', ratio,
             *target)
    short = dll["reply100.ours"]
    show("DLL reply, 100 lines, microseconds (before: 1.16)", short, "<= 1.16", short <= 1.16)
    show("DLL reply, 100 lines / new block and copy",
         short / dll["reply100.baseline.allocAndCopy"])


def wait_ratios(dll, rows):
    wait = dll["chat.ours.longestWaitDuringReply"] / dll["chat.baseline.longestWaitDuringReply"]
    show("DLL longest chat wait, 10000-line reply after chat / platform floor", wait,
         "<= 1.5", wait <= 1.5)
    show("the same wait as a fraction of the reply, ours", dll["chat.ours.waitDuringReply"])
    show("the same at the platform floor", dll["chat.baseline.waitDuringReply"])
    for row in rows["sweep"]:
        ratio = row["waitUs"] / row["waitFloorUs"]
        target = ("<= 1.5", ratio <= 1.5) if row["lines"] == ROUTINE_LINES else ()
        show(f'DLL longest chat wait, {row["lines"]:.0f} 80-byte lines / platform floor', ratio,
             *target)


def memory_ratios(rows):
    row = next(row for row in rows["sweep"] if row["lines"] == MEMORY_LINES)
    per_line = row["memoryB"] / MEMORY_LINES
    over = per_line - STAMP_AND_LINE
    show(f"committed bytes a stored line costs, {MEMORY_LINES} 80-byte lines", per_line)
    show("  over its stamp and line (106 bytes)", over, "<= 24", over <= 24)
    show(f"  the platform baseline's block, over stamp and line",
         row["baselineB"] / MEMORY_LINES - STAMP_AND_LINE)
    growth = row["growthB"]
    show(f"bytes committed while {MEMORY_LINES} more lines evict as many", growth, "0",
         growth == 0)


def routine_ratios(rows):
    sse2, plain = rows["routines.sse2"], rows["routines.plain"]
    faster = []
    for column, label in (("replyUs", "reply"), ("waitUs", "longest chat wait during it")):
        ours, other = median_of(sse2, column), median_of(plain, column)
        show(f"{ROUTINE_LINES}-line {label}, SSE2 routines, microseconds", ours)
        show(f"  the same, plain routines", other)
        show("  plain / SSE2", other / ours)
        faster.append(other / ours)
    best = max(faster)
    show("SSE2 gain, the better of the two (plain / SSE2)", best, ">= 1.15 to keep SSE2",
         best >= 1.15)


def huge_line_ratios(dll):
    beyond = dll["hugeLine.waitBeyondEviction"]
    show("DLL longest short call beside 64 MiB stores, less an eviction / a store", beyond,
         "<= 0.1", beyond <= 0.1)


def main():
    listed, store = store_medians(sys.argv[1])
    if len(sys.argv) == 2:
        for name, time, unit in listed:
            print(f"{name:<40} {time:>12.3f} {unit}")
        return
    dll, rows = dll_results(sys.argv[2])
    store_ratios(store)
    chat_ratios(dll)
    reply_ratios(dll, rows)
    wait_ratios(dll, rows)
    memory_ratios(rows)
    routine_ratios(rows)
    huge_line_ratios(dll)


if __name__ == "__main__":
    main()
