"""Draws docs/benchmarks.png from the DLL benchmark's rows over buffer sizes:
the reply's time, the longest chat wait during it beside the longest chat
call with no reply running, and the memory the lines take, each beside its
floor on the same platform.

Usage: plot_figures.py dll.txt out.png"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

from results import dll_results

PANELS = [
    ("Reply to !history", "microseconds",
     [("replyUs", "through the DLL"), ("replyFloorUs", "floor: new block and one copy")]),
    ("Longest chat wait during a reply", "microseconds",
     [("waitUs", "through the DLL"), ("idleUs", "idle: as long a window, no reply"),
      ("waitFloorUs", "a copy under the lock, for scale")]),
    ("Committed memory of the bufferd lines", "bytes",
     [("memoryB", "through the DLL"), ("baselineB", "baseline: one block a line"),
      ("textB", "floor: stamps and lines alone")]),
]


def main():
    _, rows = dll_results(sys.argv[1])
    sweep = rows["sweep"]
    lines = [row["lines"] for row in sweep]
    figure, axes = plt.subplots(1, len(PANELS), figsize=(15, 4.8))
    for axis, (title, unit, series) in zip(axes, PANELS):
        for column, label in series:
            # Small buffers fit in memory the heap had committed already.
            points = [(x, row[column]) for x, row in zip(lines, sweep) if row[column] > 0]
            dashed = "-" if column in ("replyUs", "waitUs", "idleUs", "memoryB") else "--"
            axis.plot(*zip(*points), dashed, marker="o", label=label)
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_title(title)
        axis.set_xlabel("stored 80-byte lines")
        axis.set_ylabel(unit)
        axis.grid(True, which="both", alpha=0.3)
        axis.legend()
    figure.suptitle("history.dll under Wine: each figure beside its platform floor, same run")
    figure.text(0.5, 0.01, "Memory is committed in steps of 64 KiB: a buffer of 1,000 lines or"
                " fewer may fit in what the heap held already.", ha="center", fontsize=9)
    figure.tight_layout(rect=(0, 0.04, 1, 1))
    figure.savefig(sys.argv[2], dpi=100)


if __name__ == "__main__":
    main()
