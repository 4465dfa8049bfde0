#!/usr/bin/env python3
"""Runs one end-to-end scenario (a module of scenarios/) on a desktop of its
own, or lists them. Its log, its pictures and, after a failure, the screen
and the window list are left under the build folder's e2e/<scenario>/, and
the hosts' pictures in e2e/screenshots/.

    run.py --list
    run.py SCENARIO --output DIR --app PATH --drop-client PATH [--cli PATH]
"""

import argparse
import importlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from harness.scenario import Paths, Scenario  # noqa: E402


def scenario_names():
    return sorted(p.stem for p in (HERE / "scenarios").glob("*.py") if not p.stem.startswith("_"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", nargs="?")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--output", type=Path)
    parser.add_argument("--app", type=Path)
    parser.add_argument("--drop-client", type=Path)
    parser.add_argument("--cli", type=Path)
    args = parser.parse_args()

    if args.list:
        print("\n".join(scenario_names()))
        return 0
    if args.scenario not in scenario_names():
        parser.error(f"no scenario {args.scenario!r}; there are: {', '.join(scenario_names())}")

    module = importlib.import_module(f"scenarios.{args.scenario}")
    paths = Paths(app=args.app, drop_client=args.drop_client, cli=args.cli,
                  source_dir=HERE.parent.parent, output=args.output)
    scenario = Scenario(args.scenario, paths)
    passed = scenario.run(module.run)
    if not passed:
        print("\n".join(scenario.log.lines))
    else:
        print(f"{args.scenario}: passed in {scenario.log.elapsed():.1f}s "
              f"(log: {scenario.artifacts / 'log.txt'})")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
