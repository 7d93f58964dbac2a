"""Draws docs/benchmarks.png from the DLL benchmark's results: over buffer
sizes, the reply's time beside a fresh block's copy and a warm block's, the
longest chat wait during it beside the longest chat call with no reply
running, and the memory the lines take once a reply has been sent; and the
longest chat call while four threads reply at once beside as long an idle
window. Another build, when the run measured one, is drawn dotted beside
this one.

Usage: plot_figures.py dll.txt out.png"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

from results import dll_results

# Columns of a row over buffer sizes, and whether each is a floor (dashed).
PANELS = [
    ("Reply to !history", "microseconds",
     [("replyUs", "through the DLL", False),
      ("freshUs", "floor: new block, one copy, freed", True),
      ("warmUs", "floor: rep movsb into a warm block", True)]),
    ("Longest chat wait during a reply", "microseconds",
     [("waitUs", "through the DLL", False), ("idleUs", "idle: as long a window, no reply", True),
      ("waitFloorUs", "a copy under the lock, for scale", True)]),
    ("Committed memory, lines and a reply sent", "bytes",
     [("memoryB", "through the DLL", False), ("baselineB", "baseline: one block a line", True),
      ("textB", "floor: stamps and lines alone", True)]),
]
BUILDS = [("sweep", "this build", "ours"), ("sweep.other", "other build", "other")]


def sweep_panel(axis, rows, title, unit, series):
    for name, build, _ in BUILDS:
        if name not in rows:
            continue
        sweep = rows[name]
        for number, (column, label, floor) in enumerate(series):
            # Small buffers fit in memory the heap had committed already.
            points = [(row["lines"], row[column]) for row in sweep if row[column] > 0]
            if not points:
                continue
            style = ("--" if floor else "-") if name == "sweep" else ":"
            axis.plot(*zip(*points), style, marker="o" if name == "sweep" else "x",
                      color=f"C{number}", label=f"{label} ({build})")
    axis.set_xscale("log")
    axis.set_yscale("log")
    axis.set_title(title)
    axis.set_xlabel("stored 80-byte lines")
    axis.set_ylabel(unit)
    axis.grid(True, which="both", alpha=0.3)
    axis.legend(fontsize=7)


def overlap_panel(axis, figures):
    labels, during, idle = [], [], []
    for _, build, key in BUILDS:
        names = (f"overlap.{key}.longestDuring4x5Replies", f"overlap.{key}.longestIdle")
        if all(name in figures for name in names):
            labels.append(build)
            during.append(figures[names[0]])
            idle.append(figures[names[1]])
    places = range(len(labels))
    width = 0.38
    axis.bar([x - width / 2 for x in places], during, width,
             label="4 threads x 5 replies at once", color="C0")
    axis.bar([x + width / 2 for x in places], idle, width,
             label="idle: as long a window, no reply", color="C1")
    for x, (ours, floor) in enumerate(zip(during, idle)):
        axis.annotate(f"{ours / floor:.2f} x idle", (x, max(ours, floor)),
                      ha="center", va="bottom", fontsize=8)
    axis.set_xticks(list(places), labels)
    axis.set_yscale("log")
    axis.set_title("Longest chat call, 100,000 lines")
    axis.set_ylabel("microseconds, median of 7 rounds")
    axis.grid(True, axis="y", which="both", alpha=0.3)
    axis.legend(fontsize=7)


def main():
    figures, rows = dll_results(sys.argv[1])
    figure, axes = plt.subplots(1, len(PANELS) + 1, figsize=(20, 5))
    for axis, (title, unit, series) in zip(axes, PANELS):
        sweep_panel(axis, rows, title, unit, series)
    overlap_panel(axes[-1], figures)
    figure.suptitle("history.dll under Wine: each figure beside its platform floor, same run")
    figure.text(0.5, 0.01, "Memory is committed in steps of 64 KiB: a buffer of 1,000 lines or"
                " fewer may fit in what the heap held already.", ha="center", fontsize=9)
    figure.tight_layout(rect=(0, 0.04, 1, 1))
    figure.savefig(sys.argv[2], dpi=100)


if __name__ == "__main__":
    main()
