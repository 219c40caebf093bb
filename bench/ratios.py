#!/usr/bin/env python3
"""Prints each benchmark target as the ratio of two benchmarks of one run."""
import json
import re
import sys

TARGETS = [
    ("load a 3840 x 2160 map file vs std::ifstream >> int", "load_program", "load_ifstream", 0.25),
    ("drawMap 3840 x 2160 vs plain pixel stores", "draw_program", "draw_plain", 1.5),
    ("left press 3840 x 2160 vs restore alone", "press_program/3840/2160", "press_restore/3840/2160", 1.25),
    ("left press 400 x 400 vs restore alone", "press_program/400/400", "press_restore/400/400", 2.0),
    ("refusal message vs stamp of 248 x 17", "message_program", "message_stamp", 4.0),
    ("1,000,000 key events: wait_event vs SDL_WaitEvent", "events_program", "events_sdl", 1.5),
]


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    # The median of the repetitions, in nanoseconds.
    times = {}
    for r in runs:
        if r.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r["time_unit"]]
            times[re.sub(r"/min_time:[0-9.]+", "", r["run_name"])] = r["real_time"] * scale
    failed = 0
    print("\n%-55s %10s %8s  %s" % ("target", "ratio", "limit", ""))
    for what, a, b, limit in TARGETS:
        if a not in times or b not in times:
            print("%-55s %10s %8.2f  %s" % (what, "-", limit, "not run"))
            continue
        ratio = times[a] / times[b]
        ok = ratio <= limit
        failed += not ok
        print("%-55s %10.3f %8.2f  %s" % (what, ratio, limit, "ok" if ok else "MISSED"))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
