#!/usr/bin/env python3
"""Prints each folder benchmark's median as a multiple of the floor.

Usage: DirectoryLoaderBench --benchmark_out=run.json --benchmark_out_format=json
       bench/floor_ratios.py run.json
"""
import json
import sys

SORT_KEYS = ["name", "dateModified", "dateAdded", "size", "kind"]


def main(path):
    medians = {}
    for row in json.load(open(path))["benchmarks"]:
        if row.get("aggregate_name") == "median":
            medians[row["run_name"].split("/repeats")[0]] = row["real_time"]
    sizes = sorted({int(name.split("/")[1]) for name in medians if name.startswith("floor/")})
    for size in sizes:
        floor = medians[f"floor/{size}"]
        print(f"{size} items: floor {floor:.1f} ms")
        rows = [(f"load {key}", f"load/{size}/{index}") for index, key in enumerate(SORT_KEYS)]
        rows += [("load filtered", f"loadFiltered/{size}"),
                 ("QDir by name", f"qdirSortedByName/{size}")]
        for label, name in rows:
            if name in medians:
                print(f"  {label:18} {medians[name]:8.1f} ms  {medians[name] / floor:5.2f}x")


if __name__ == "__main__":
    main(sys.argv[1])
