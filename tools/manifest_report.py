#!/usr/bin/env python3
"""Per-window figures of the case manifests, area by area.

Reads gen/bank_*.h and prints, for every area of the game (the "// -- ..." sections the
manifests share) and every window that area fills, the instructions its runs count in each
mode, the byte ranges it names without a count (those that follow the widths the bytes set,
and so may hold cases of any mode, marked "from m<mode>"), and the counts stated for the window. The
last line sums the whole game: what the runs count, how many runs are byte ranges (and how
many of them, with how many bytes, lie in windows without a stated total), and the windows'
totals (stated where stated, else counted) by mode. That is the manifests' own figure; the
runtime's is what the decoder builds from the image, which adds what those ranges hold.

Usage: tools/manifest_report.py [GEN_DIR]        (default: the gen folder beside tools/)
"""
import collections
import pathlib
import re
import sys

RUN = re.compile(r'\{0x([0-9A-Fa-f]{6}), (\d), ([^,]+), (\d+), 0x([0-9A-Fa-f]+), "([^"]+)"\}')
FACT = re.compile(r'\{0x([0-9A-Fa-f]{4}), (rc_allModes|\d), (\d+)\}')
SECTION = re.compile(r'^\s*// -- (.+)$')


def chunk_of(adr):
    return ((adr >> 16) & 0xFF) * 64 + ((adr & 0xFFFF) >> 10)


def window_text(chunk):
    bank, k = chunk // 64, chunk % 64
    return f"{chunk:04x} (${bank:02X}:{k * 0x400:04X})"


def follows(run):
    return "rc_runFollow" in run["flags"]


def range_text(run):
    mode = f"from m{run['mode']}" if follows(run) else f"m{run['mode']}"
    return f"${run['first'] & 0xFFFF:04X}-${run['last'] & 0xFFFF:04X} {mode}"


def parse(gen):
    """(area, kind, record) for every run and fact; kind is 'run' or 'fact'."""
    out = []
    for path in sorted(gen.glob("bank_*.h")):
        kind, area = None, "(bank entry code)"
        for line in path.read_text().splitlines():
            if "RcRun rc_runs_" in line:
                kind = "run"
            elif "RcNote rc_notes_" in line:
                kind = None
            elif "RcFact rc_facts_" in line:
                kind = "fact"
            m = SECTION.match(line)
            if m:
                area = "(bank entry code)" if m.group(1) == "end" else m.group(1)
                continue
            if kind == "run" and (m := RUN.search(line)):
                first, mode, flags, count, last, name = m.groups()
                out.append((area, "run", dict(first=int(first, 16), mode=int(mode), flags=flags.strip(),
                                              count=int(count), last=int(last, 16), name=name)))
            elif kind == "fact" and (m := FACT.search(line)):
                chunk, mode, count = m.groups()
                out.append((area, "fact", dict(chunk=int(chunk, 16), mode=-1 if mode == "rc_allModes" else int(mode),
                                               count=int(count))))
    return out


def main():
    gen = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "gen"
    entries = parse(gen)
    areas = list(dict.fromkeys(a for a, _, _ in entries))
    facts = collections.defaultdict(dict)  # chunk -> mode -> count
    for _, kind, f in entries:
        if kind == "fact":
            facts[f["chunk"]][f["mode"]] = f["count"]

    def counted(runs):
        per = [0, 0, 0, 0]
        for r in runs:
            per[r["mode"]] += r["count"]
        return per

    def modes_text(per):
        return " / ".join(f"m{m} {n}" for m, n in enumerate(per) if n) or "-"

    def fact_text(chunk):
        f = facts.get(chunk)
        if not f:
            return "none"
        parts = [str(f[-1])] if -1 in f else []
        parts += [f"m{m} {n}" for m, n in sorted(f.items()) if m >= 0]
        return ", ".join(parts)

    all_runs = [r for _, k, r in entries if k == "run"]
    for area in areas:
        runs = [r for a, k, r in entries if a == area and k == "run"]
        if not runs and not any(a == area and k == "fact" for a, k, _ in entries):
            continue
        print(f"\n### {area}\n")
        print("| window | this area's runs | byte ranges without a count | others' runs | stated |")
        print("|---|---|---|---|---|")
        chunks = sorted({chunk_of(r["first"]) for r in runs} |
                        {f["chunk"] for a, k, f in entries if a == area and k == "fact"})
        for c in chunks:
            mine = [r for r in runs if chunk_of(r["first"]) == c]
            others = [r for r in all_runs if chunk_of(r["first"]) == c and r not in mine]
            ranges = [range_text(r) for r in mine if r["count"] == 0]
            print(f"| {window_text(c)} | {modes_text(counted(mine))} | {', '.join(ranges) or '-'} | "
                  f"{modes_text(counted(others))} | {fact_text(c)} |")

    print("\n### Whole game\n")
    total_counted = total_windows_total = 0
    byte_ranges = open_ranges = open_bytes = followed = 0
    per_mode = [0, 0, 0, 0]
    window_modes = [0, 0, 0, 0]
    for c in sorted({chunk_of(r["first"]) for r in all_runs} | set(facts)):
        runs = [r for r in all_runs if chunk_of(r["first"]) == c]
        n = sum(r["count"] for r in runs)
        total_counted += n
        f = facts.get(c, {})
        stated = f.get(-1)
        total_windows_total += stated if stated is not None else n
        ranges = [r for r in runs if r["count"] == 0]
        byte_ranges += len(ranges)
        followed += sum(1 for r in ranges if follows(r))
        if stated is None:
            open_ranges += len(ranges)
            open_bytes += sum((r["last"] & 0xFFFF) - (r["first"] & 0xFFFF) + 1 for r in ranges)
        per = counted(runs)
        known = [f.get(m, per[m]) for m in range(4)]
        # What a stated total holds beyond the known counts is in the byte ranges of the one mode
        # that no per-mode count covers (or the window's only mode).
        # A range that follows the widths may hold any mode.
        open_modes = set()
        for r in ranges:
            open_modes |= {m for m in (range(4) if follows(r) else [r["mode"]]) if m not in f}
        open_modes = open_modes or {r["mode"] for r in runs}
        if stated is not None and stated > sum(known) and len(open_modes) == 1:
            known[open_modes.pop()] += stated - sum(known)
        for m in range(4):
            per_mode[m] += per[m]
            window_modes[m] += known[m]
    print(f"runs count {total_counted} instructions (mode 0 {per_mode[0]}, 1 {per_mode[1]}, 2 {per_mode[2]}, "
          f"3 {per_mode[3]}); {byte_ranges} runs are byte ranges without a count ({followed} following the "
          f"widths the bytes set), {open_ranges} of them "
          f"({open_bytes} bytes) in windows without a stated total; windows' totals (stated where stated, "
          f"else counted) {total_windows_total} (mode 0 {window_modes[0]}, 1 {window_modes[1]}, "
          f"2 {window_modes[2]}, 3 {window_modes[3]})")


if __name__ == "__main__":
    main()
