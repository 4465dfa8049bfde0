#!/usr/bin/env python3
"""Prints each go-to keystroke's median as a multiple of the bare read.

Usage: GoToSuggestionsBench --benchmark_out=run.json --benchmark_out_format=json
       bench/goto_ratios.py run.json
"""
import json
import sys


def main(path):
    medians = {}
    labels = {}
    for row in json.load(open(path))["benchmarks"]:
        if row.get("aggregate_name") == "median":
            name = row["run_name"].split("/repeats")[0]
            medians[name] = row["real_time"]
            labels[name] = row.get("label", "")
    floor = medians["floor"]
    print(f"floor (bare directory read) {floor:.2f} ms")
    for name, time in sorted(medians.items()):
        if name.startswith("keystroke"):
            print(f"  typed {labels[name]!r:14} {time:7.2f} ms  {time / floor:5.2f}x")


if __name__ == "__main__":
    main(sys.argv[1])
