"""Reads what scripts/bench.sh leaves in build/bench-results: the buffer
benchmark's JSON and the DLL benchmark's text."""

import json
import statistics

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def buffer_medians(path):
    """The medians of the buffer benchmark, in the order it ran them: a list of
    (name, time, unit), and the same as a dict of name to seconds."""
    rows = [row for row in json.load(open(path))["benchmarks"]
            if row.get("aggregate_name") == "median"]
    rows.sort(key=lambda row: (row["family_index"], row["per_family_instance_index"]))
    listed = [(row["run_name"], row["real_time"], row["time_unit"]) for row in rows]
    return listed, {name: time * SCALE[unit] for name, time, unit in listed}


def dll_results(path):
    """The DLL benchmark's single figures (name to value) and its rows (name
    to a list of dicts, one per row printed under that name)."""
    figures, rows, columns = {}, {}, None
    for line in open(path):
        fields = line.split()
        if len(fields) == 3 and fields[0] != "figure":
            figures[fields[0]] = float(fields[1])
        elif fields and fields[0] == "row":
            columns = fields[1:]
        elif columns and len(fields) == len(columns) + 1:
            rows.setdefault(fields[0], []).append(dict(zip(columns, map(float, fields[1:]))))
    return figures, rows


def median_of(rows, column):
    return statistics.median(row[column] for row in rows)
