"""Prints the ratios the benchmarks' targets are stated in, from the results
scripts/bench.sh leaves behind.

Usage: ratios.py buffer.json            the buffer's medians alone
       ratios.py buffer.json dll.txt    every ratio and its target"""

import sys

from results import dll_results, median_of, buffer_medians

STAMP_AND_LINE = 26 + 80
MEMORY_LINES = 100000
ROUTINE_LINES = 10000


def show(label, value, target=None, met=None):
    verdict = "" if target is None else f'  target {target}: {"met" if met else "MISSED"}'
    print(f"{label:<66} {value:9.2f}{verdict}")


def buffer_ratios(buffer):
    floor = {lines: buffer[f"memcpyFloor_lines/{lines}"] for lines in (100, 10000)}
    write = buffer["writeReply_lines/10000"] / floor[10000]
    show("reply written into its block / memcpy floor, 10000 lines", write, "<= 2.5", write <= 2.5)
    show("reply written into its block / memcpy floor, 100 lines",
         buffer["writeReply_lines/100"] / floor[100])
    for lines in (100, 10000):
        show(f"reply as a new string / memcpy floor, {lines} lines",
             buffer[f"buildReply_lines/{lines}"] / floor[lines])
    show("record walk alone / memcpy floor, 10000 lines",
         buffer["recordWalk_lines/10000"] / floor[10000])
    for lines in (100, 10000):
        ratio = buffer[f"naiveReply_lines/{lines}"] / buffer[f"buildReply_lines/{lines}"]
        show(f"naive reply / our reply, {lines} lines", ratio, ">= 2", ratio >= 2)
    for capacity in (100, 10000, 100000):
        ratio = buffer[f"naiveAppend_full/{capacity}"] / buffer[f"appendLine_full/{capacity}"]
        show(f"naive append / our append, capacity {capacity}", ratio, ">= 2", ratio >= 2)
    flat = buffer["appendLine_full/100000"] / buffer["appendLine_full/100"]
    show("our append, capacity 100000 / capacity 100", flat, "<= 1.2 (flat)", flat <= 1.2)
    show("naive trim / our trim, 100000 to 10 lines",
         buffer["naiveSetCapacity_trim/iterations:30"] / buffer["setCapacity_trim/iterations:30"])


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
        target = ("<= 1.1", ratio <= 1.1) if row["lines"] == ROUTINE_LINES else ()
        show(f'DLL reply, {row["lines"]:.0f} 80-byte lines / new block and copy', ratio,
             *target)
    short = dll["reply100.ours"]
    show("DLL reply, 100 lines, microseconds a reply", short, "<= 0.35", short <= 0.35)
    show("DLL reply, 100 lines / new block and copy",
         short / dll["reply100.baseline.allocAndCopy"])


def wait_ratios(dll, rows):
    fraction = dll["chat.ours.waitDuringReply"]
    show("DLL longest chat wait during a 10000-line reply, against the reply's time", fraction,
         "<= 0.06", fraction <= 0.06)
    show("the same at the platform floor", dll["chat.baseline.waitDuringReply"])
    for row in rows["sweep"]:
        ratio = row["waitUs"] / row["idleUs"]
        target = ("<= 2", ratio <= 2) if row["lines"] == 1000000 else ()
        show(f'DLL longest chat wait, {row["lines"]:.0f} 80-byte lines / idle window', ratio,
             *target)
    show("four threads x 5 replies, 100000 lines: longest chat wait, us",
         dll["chat.ours.waitDuring4x5Replies"])


def memory_ratios(rows):
    row = next(row for row in rows["sweep"] if row["lines"] == MEMORY_LINES)
    per_line = row["memoryB"] / MEMORY_LINES
    over = per_line - STAMP_AND_LINE
    show(f"committed bytes a stored line costs, {MEMORY_LINES} 80-byte lines", per_line)
    show("  over its stamp and line (106 bytes)", over, "<= 8", over <= 8)
    show(f"  the platform baseline's block, over stamp and line",
         row["baselineB"] / MEMORY_LINES - STAMP_AND_LINE)
    growth = row["growthB"]
    show(f"bytes committed while {MEMORY_LINES} more lines evict as many", growth, "0",
         growth == 0)


def before_after(dll, rows):
    """The same figures on another build of the DLL, when the run had one."""
    if "sweep.other" not in rows:
        return
    for ours, other in zip(rows["sweep"], rows["sweep.other"]):
        lines = f'{ours["lines"]:.0f}'
        show(f"{lines} lines: reply, other build / this one", other["replyUs"] / ours["replyUs"])
        show(f"{lines} lines: longest chat wait, other build / this one",
             other["waitUs"] / ours["waitUs"])
    show("four threads x 5 replies, 100000 lines: longest chat wait, other build, us",
         dll["chat.other.waitDuring4x5Replies"])


def huge_line_ratios(dll):
    beyond = dll["hugeLine.waitBeyondEviction"]
    show("DLL longest short call beside 64 MiB stores, less an eviction / a store", beyond,
         "<= 0.1", beyond <= 0.1)


def main():
    listed, buffer = buffer_medians(sys.argv[1])
    if len(sys.argv) == 2:
        for name, time, unit in listed:
            print(f"{name:<40} {time:>12.3f} {unit}")
        return
    dll, rows = dll_results(sys.argv[2])
    buffer_ratios(buffer)
    chat_ratios(dll)
    reply_ratios(dll, rows)
    wait_ratios(dll, rows)
    memory_ratios(rows)
    before_after(dll, rows)
    huge_line_ratios(dll)


if __name__ == "__main__":
    main()
