#!/usr/bin/env python3
"""Checks that the program's modules in src/ do not include each other in a circle.

A module is a source file and its header of the same name (src/play.cpp + src/play.h); online
play (src/netplay*, src/net_socket*, src/lan*, src/mp*) counts as one module, the service the
front end calls. The modes reach what they need through services, so the include graph
between modules must have no cycle. Prints each cycle found and exits 1; prints nothing and exits 0 when there is none.

Usage: tools/module_cycles.py [SRC_DIR]        (default: the src folder beside tools/)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"src/([A-Za-z0-9_]+)\.h"', re.M)


def module_of(stem):
    return "online" if stem.startswith(("mp", "net", "lan")) else stem


def graph(src):
    edges = {}
    for path in sorted(src.glob("*.[ch]*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        me = module_of(path.stem)
        deps = edges.setdefault(me, set())
        for stem in INCLUDE.findall(path.read_text()):
            other = module_of(stem)
            if other != me:
                deps.add(other)
    return edges


def cycles(edges):
    found, state, stack = [], {}, []

    def visit(m):
        state[m] = "open"
        stack.append(m)
        for d in sorted(edges.get(m, ())):
            if state.get(d) == "open":
                found.append(stack[stack.index(d):] + [d])
            elif d not in state:
                visit(d)
        stack.pop()
        state[m] = "done"

    for m in sorted(edges):
        if m not in state:
            visit(m)
    return found


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    loops = cycles(graph(src))
    for loop in loops:
        print("modules include each other: " + " -> ".join(loop))
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main())
