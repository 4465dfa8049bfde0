#!/usr/bin/env python3
"""Prints each folder benchmark's median as a multiple of the floors, and
where the loader's two roads cross.

Usage: DirectoryLoaderBench --benchmark_out=run.json --benchmark_out_format=json
       bench/floor_ratios.py [--cpu] run.json [more runs.json ...] [--against base.json ...]

"floor" is a bare directory read with one statx per item on one thread,
"floorParallel" the same statx calls spread over as many threads as a
parallel listing uses. With several runs, each median is the median of the
runs' medians, and the spread of the runs is shown. With --against, every
row is also shown as a multiple of the same row in the other runs (another
build of the same benchmark, interleaved with these). With --cpu, the main
thread's processor time is compared instead of the wall-clock time: steadier
on a busy machine, but blind to the time spent on other threads, so use it
only where every run is single-threaded (under taskset -c 0, for example).
"""
import json
import statistics
import sys

SORT_KEYS = ["name", "dateModified", "dateAdded", "size", "kind"]


def medians_of(paths, field):
    runs = {}
    for path in paths:
        for row in json.load(open(path))["benchmarks"]:
            if row.get("aggregate_name") == "median":
                name = row["run_name"].split("/repeats")[0]
                runs.setdefault(name, []).append(row[field])
    return {name: (statistics.median(times), min(times), max(times))
            for name, times in runs.items()}


def show(label, value, floors, before=None):
    median, low, high = value
    ratios = "  ".join(f"{median / floor[0]:5.2f}x {name}" for name, floor in floors)
    if before:
        ratios += f"  {median / before[0]:5.2f}x before"
    spread = f"  ({low:.1f}-{high:.1f})" if high > low else ""
    print(f"  {label:18} {median:8.2f} ms  {ratios}{spread}")


def main(arguments):
    field = "real_time"
    if arguments and arguments[0] == "--cpu":
        field = "cpu_time"
        arguments = arguments[1:]
    paths = arguments[:arguments.index("--against")] if "--against" in arguments else arguments
    against = arguments[len(paths) + 1:]
    medians = medians_of(paths, field)
    before = medians_of(against, field) if against else {}
    sizes = sorted({int(name.split("/")[1]) for name in medians if name.startswith("floor/")})
    for size in sizes:
        floors = [(name, medians[f"{name}/{size}"])
                  for name in ("floor", "floorParallel") if f"{name}/{size}" in medians]
        print(f"{size} items: " + ", ".join(f"{name} {value[0]:.1f} ms" for name, value in floors))
        rows = [(f"load {key}", f"load/{size}/{index}") for index, key in enumerate(SORT_KEYS)]
        rows += [("load filtered", f"loadFiltered/{size}"),
                 ("QDir by name", f"qdirSortedByName/{size}")]
        for label, name in rows:
            if name in medians:
                show(label, medians[name], floors, before.get(name))
    crossing = sorted({int(name.split("/")[1]) for name in medians
                       if name.startswith("loadSingle/")})
    if crossing:
        print("load by name on each road (parallel as a multiple of single-threaded):")
    for size in crossing:
        single = medians.get(f"loadSingle/{size}/0")
        parallel = medians.get(f"loadParallel/{size}/0")
        if single and parallel:
            print(f"  {size:7} items  single {single[0]:7.2f} ms  parallel {parallel[0]:7.2f} ms"
                  f"  {parallel[0] / single[0]:5.2f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
