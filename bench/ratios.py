#!/usr/bin/env python3
"""Prints each benchmark target's ratio: the program's side against its
reference, the two timed in turns within one benchmark (the median of the
repetitions)."""
import json
import re
import sys

TARGETS = [
    ("load a 3840 x 2160 map file vs std::ifstream >> int", "load", 0.6),
    ("drawMap 3840 x 2160 vs plain pixel stores", "draw", 2.0),
    ("1,000,000 key events: wait_event vs SDL_WaitEvent", "events", 1.5),
    ("built-in text, 31 glyphs, vs a plain glyph loop", "builtin_text", 1.5),
    ("8 lines of 100 pixels vs a plain Bresenham loop", "line", 1.5),
    ("500 x move_to + dot vs raw stores", "dots", 1.5),
    ("TrueType line with a font switch vs the font kept", "font_switch", 2.0),
    ("TrueType line, font kept, vs SDL_ttf and a blit", "truetype_text", 1.5),
]


def readable(seconds):
    for unit, scale in (("s", 1), ("ms", 1e3), ("us", 1e6)):
        if seconds * scale >= 1:
            return "%.3g %s" % (seconds * scale, unit)
    return "%.3g ns" % (seconds * 1e9)


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    medians = {}
    for r in runs:
        if r.get("aggregate_name") == "median" and "ratio" in r:
            medians[re.sub(r"/min_time:[0-9.]+", "", r["run_name"])] = r
    failed = 0
    print("\n%-52s %7s %6s     %s" % ("target", "ratio", "limit", "program / reference, per call"))
    for what, name, limit in TARGETS:
        r = medians.get(name)
        if r is None:
            print("%-52s %7s %6.2f     not run" % (what, "-", limit))
            continue
        ok = r["ratio"] <= limit
        failed += not ok
        print("%-52s %7.3f %6.2f %-4s %s / %s" % (what, r["ratio"], limit, "ok" if ok else "MISS",
                                                 readable(r["program_s"]), readable(r["reference_s"])))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
