"""Prints the ratios the benchmarks' targets are stated in, from the results
scripts/bench.sh leaves behind.

Usage: ratios.py buffer.json                the buffer's medians alone
       ratios.py buffer.json dll.txt...     every ratio and its target
       ratios.py dll.txt...                 the DLL's table alone: each figure
                                            beside its floor, this build and the
                                            other
Given several runs of the DLL benchmark, each value, floor and result is the
range over the runs, and a target is met only when every run meets it."""

import sys

from results import dll_results, buffer_medians

STAMP_AND_LINE = 26 + 80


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


# The DLL's figures, each beside its floor from the same run, for this build
# and for the other one the run measured beside it. A row is its label, the
# unit of its value and floor, a function of (figures, rows, build) giving the
# two, whether its result is their ratio or the value less the floor, and its
# target as a text and a test of the value and the result.
BUILDS = {"ours": "baseline", "other": "otherBaseline"}


def sweep_row(rows, build, lines):
    name = "sweep" if build == "ours" else "sweep.other"
    return next((row for row in rows.get(name, []) if row["lines"] == lines), None)


def from_figures(value, floor):
    """Two single figures, named with {b} for the build's name and {f} for its
    floors'."""
    def get(dll, rows, build):
        names = [name.format(b=build, f=BUILDS[build]) for name in (value, floor)]
        return None if any(name not in dll for name in names) else tuple(dll[n] for n in names)
    return get


def from_sweep(lines, value, floor):
    def get(dll, rows, build):
        row = sweep_row(rows, build, lines)
        return (row[value], row[floor]) if row else None
    return get


def memory_per_line(lines, column):
    def get(dll, rows, build):
        row = sweep_row(rows, build, lines)
        return (row[column] / lines, STAMP_AND_LINE) if row else None
    return get


def chat_scaling(dll, rows, build):
    names = [f"chat.{who}.threads{n}" for who in (build, BUILDS[build]) for n in (8, 1)]
    if any(name not in dll for name in names):
        return None
    ours8, ours1, floor8, floor1 = (dll[name] for name in names)
    return (ours8 / ours1, floor8 / floor1)


def eviction_growth(lines):
    def get(dll, rows, build):
        row = sweep_row(rows, build, lines)
        return (row["growthB"], 0) if row else None
    return get


def native_append(buffer):
    def get(dll, rows, build):
        if build != "ours" or buffer is None:
            return None
        return (buffer["appendLine_full/100000"] * 1e9, buffer["appendLine_full/100"] * 1e9)
    return get


def huge_line(dll, rows, build):
    names = ("hugeLine.longestShortCall", "hugeLine.longestEvictingCall", "hugeLine.store")
    if build != "ours" or any(name not in dll for name in names):
        return None
    call, evicting, store = (dll[name] for name in names)
    return (call - evicting, store)


def at_most(limit, unit=""):
    """A target on the result, or with a unit on the value itself."""
    if unit:
        return (f"value <= {limit} {unit}", lambda value, result: value <= limit)
    return (f"<= {limit}", lambda value, result: result <= limit)


def in_flight(lines, figure):
    def get(dll, rows, build):
        name = f"inflight.{build}.lines{lines}.{figure}"
        asked = f"inflight.{build}.lines{lines}.asked"
        if name not in dll:
            return None
        return (dll[name], dll[asked]) if figure == "sent" else (dll[name], 1)
    return get


def table_rows(buffer):
    ratio, over = "ratio", "over"
    rows = [
        ("overlap: longest chat, 4 threads x 5 replies, 100,000 lines / idle", "us",
         from_figures("overlap.{b}.longestDuring4x5Replies", "overlap.{b}.longestIdle"), ratio,
         at_most(2)),
        ("overlap: the same / beside 4 threads x 5 new blocks, copy, free", "us",
         from_figures("overlap.{b}.longestDuring4x5Replies",
                      "overlap.{f}.longestDuring4x5Copies"), ratio, None),
        ("overlap: longest chat, first wave / the waves after it", "us",
         from_figures("overlap.{b}.longestFirstWave", "overlap.{b}.longestLaterWaves"), ratio,
         at_most(1)),
        ("growing history: 10,000-line reply after smaller ones / rep movsb, warm", "us",
         from_figures("growing.{b}", "growing.{f}.repMovsb"), ratio, at_most(2)),
        ("growing history: the same / msvcrt memcpy, warm", "us",
         from_figures("growing.{b}", "growing.{f}.memcpy"), ratio, None),
        ("4 in flight, 300,000 lines growing: most committed over before", "replies",
         in_flight(300000, "mostOverBefore"), ratio, at_most(5.5)),
        ("4 in flight, 1,000,000 lines growing: most committed over before", "MiB",
         in_flight(1000000, "mostOverBeforeMiB"), ratio, None),
    ]
    for lines in (1500000, 2000000):
        rows.append((f"4 in flight, {lines:,} lines growing: replies sent / asked", "replies",
                     in_flight(lines, "sent"), ratio, (">= 1", lambda value, result: result >= 1)))
    for lines, target in ((10000, at_most(1.1)), (100000, at_most(1.1)),
                          (1000000, at_most(1.1))):
        rows.append((f"reply, {lines:,} 80-byte lines / fresh block, copy, free", "us",
                     from_sweep(lines, "replyUs", "freshUs"), ratio, target))
        rows.append((f"reply, {lines:,} 80-byte lines / rep movsb into a warm block", "us",
                     from_sweep(lines, "replyUs", "warmUs"), ratio,
                     at_most(2) if lines == 10000 else None))
        rows.append((f"reply, {lines:,} 80-byte lines / msvcrt memcpy into a warm block", "us",
                     from_sweep(lines, "replyUs", "memcpyUs"), ratio, None))
    rows += [
        ("reply, 10,000 53-byte lines after chat / fresh block", "us",
         from_figures("reply.{b}", "reply.{f}.allocAndCopy"), ratio, at_most(1.2)),
        ("reply, 10,000 53-byte lines after chat / rep movsb, warm", "us",
         from_figures("reply.{b}", "reply.{f}.repMovsb"), ratio, None),
        ("reply, 100 53-byte lines / fresh block", "us",
         from_figures("reply100.{b}", "reply100.{f}.allocAndCopy"), ratio, at_most(1.1)),
        ("reply, 100 80-byte lines / fresh block", "us",
         from_figures("reply100long.{b}", "reply100long.{f}.allocAndCopy"), ratio, at_most(1.1)),
        ("reply, 100 53-byte lines / rep movsb, warm", "us",
         from_figures("reply100.{b}", "reply100.{f}.repMovsb"), ratio, None),
    ]
    for lines in (100000, 1000000):
        rows.append((f"memory a line, {lines:,} lines, a reply sent / stamp+text", "B",
                     memory_per_line(lines, "memoryB"), over, at_most(8)))
        rows.append((f"memory a line, {lines:,} lines, before any reply / stamp+text", "B",
                     memory_per_line(lines, "storedB"), over, None))
        rows.append((f"committed while {lines:,} more lines evict / nothing", "B",
                     eviction_growth(lines), over, None))
    rows += [
        ("longest chat / 10,000 53-byte-line reply after chat (share)", "us",
         from_figures("chat.{b}.longestWaitDuringReply", "reply.{b}"), ratio, at_most(0.06)),
        ("longest chat, that reply / its copy under the lock", "us",
         from_figures("chat.{b}.longestWaitDuringReply", "chat.{f}.longestWaitDuringReply"), ratio, None),
    ]
    for lines in (10000, 100000):
        rows.append((f"longest chat / the reply, {lines:,} 80-byte lines (share)", "us",
                     from_sweep(lines, "waitUs", "replyUs"), ratio, at_most(0.06)))
    for lines in (10000, 100000, 1000000):
        rows.append((f"longest chat during a reply / idle window, {lines:,} lines", "us",
                     from_sweep(lines, "waitUs", "idleUs"), ratio,
                     at_most(2) if lines == 1000000 else None))
    rows += [
        ("chat, 1 thread / platform baseline", "lines/s",
         from_figures("chat.{b}.threads1", "chat.{f}.threads1"), ratio, None),
        ("chat, 8 threads / 1 thread, beside the baseline's", "x",
         chat_scaling, ratio, (">= 1", lambda value, result: result >= 1)),
        ("append at capacity 100,000 / at 100 (native)", "ns",
         native_append(buffer), ratio, at_most(1.2)),
        ("64 MiB stores: longest short call less an eviction / a store", "ms",
         huge_line, ratio, at_most(0.1)),
    ]
    return rows


def number(value):
    if value == 0:
        return "0"
    if abs(value) >= 1000:
        return f"{value:,.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    if abs(value) >= 1:
        return f"{value:.2f}"
    return f"{value:.3f}"


def spread(values):
    low, high = min(values), max(values)
    return number(low) if low == high else f"{number(low)}–{number(high)}"


def dll_table(runs, buffer=None):
    """runs: the (figures, rows) of each run of the DLL benchmark."""
    builds = ["ours"] + (["other"] if any("sweep.other" in rows or any(
        name.split(".")[1:2] == ["other"] for name in dll) for dll, rows in runs) else [])
    heads = {"ours": "this build", "other": "other build"}
    print(f'{"figure":<72} {"unit":>7}', end="")
    for build in builds:
        print(f' | {heads[build] + ": value":>24} {"floor":>17} {"result":>13}', end="")
    print(" | target")
    for label, unit, get, kind, target in table_rows(buffer):
        print(f"{label:<72} {unit:>7}", end="")
        verdicts = []
        for build in builds:
            found = []
            for dll, rows in runs:
                try:
                    got = get(dll, rows, build)
                except KeyError:  # results of an older benchmark, without the column
                    got = None
                if got is not None and not (kind == "ratio" and got[1] == 0):
                    found.append(got)
            if not found:
                print(f' | {"-":>24} {"-":>17} {"-":>13}', end="")
                continue
            results = [value / floor if kind == "ratio" else value - floor
                       for value, floor in found]
            print(f" | {spread([v for v, _ in found]):>24} {spread([f for _, f in found]):>17}"
                  f" {spread(results):>13}", end="")
            if target:
                missed = sum(not target[1](value, result)
                             for (value, _), result in zip(found, results))
                verdicts.append("met" if missed == 0 else f"MISSED {missed}/{len(found)}")
        print(f' | {target[0]} {" / ".join(verdicts)}'.rstrip() if target else " |")


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return
    if not sys.argv[1].endswith(".json"):
        dll_table([dll_results(path) for path in sys.argv[1:]])
        return
    listed, buffer = buffer_medians(sys.argv[1])
    if len(sys.argv) == 2:
        for name, time, unit in listed:
            print(f"{name:<40} {time:>12.3f} {unit}")
        return
    buffer_ratios(buffer)
    print()
    dll_table([dll_results(path) for path in sys.argv[2:]], buffer)


if __name__ == "__main__":
    main()
