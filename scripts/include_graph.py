#!/usr/bin/env python3
"""Circles in the include graph of the library and the driver.

Reads every `#include "..."` line of the C and C++ files under src/ and tools/ (angle-bracket
includes are other projects' headers and are left out). A header and the source of the same
name in the same folder (jsonio/jsonFile.h and jsonio/jsonFile.cpp) are one node: a source
includes its own header, and what the source includes is what the header's definitions need.
An arrow from node A to node B means that a file of A includes a file of B.

Prints each circle it finds, as one path through it, and exits with 1 when there is one; with 0
and a one-line summary when there is none. An include that names no file of the tree (the
generated version header) is no arrow.

  scripts/include_graph.py [--root DIR] [--print-arrows]
"""

import argparse
import os
import re
import sys

SCANNED = ("src", "tools")
# Where a quoted include is looked for after the including file's own folder, as the build's
# include paths give it.
SEARCHED = ("src", "include")
SUFFIXES = (".h", ".hpp", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def node_of(path):
    return os.path.splitext(path)[0]


def files_under(root):
    for scanned in SCANNED:
        for folder, _, names in os.walk(os.path.join(root, scanned)):
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, included):
    candidates = [os.path.join(os.path.dirname(including), included)]
    candidates += [os.path.join(searched, included) for searched in SEARCHED]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def arrows_of(root):
    """node -> {included node: (including file, included file)}"""
    arrows = {}
    for path in files_under(root):
        node = node_of(path)
        arrows.setdefault(node, {})
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is None or node_of(target) == node:
                    continue
                arrows[node].setdefault(node_of(target), (path, target))
                arrows.setdefault(node_of(target), {})
    return arrows


def strongly_connected(arrows):
    """Tarjan's components, iteratively; only those of more than one node."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(arrows):
        if start in index:
            continue
        work = [(start, iter(sorted(arrows[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(arrows[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def circle_through(arrows, component):
    """One path from the component's first node back to it, inside the component."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for successor in sorted(arrows[node]):
            if successor not in members:
                continue
            if successor == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if successor not in previous:
                previous[successor] = node
                queue.append(successor)
    return component


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), os.pardir),
                        help="the repository (default: this script's parent folder)")
    parser.add_argument("--print-arrows", action="store_true", help="list every arrow too")
    options = parser.parse_args()
    root = os.path.abspath(options.root)

    arrows = arrows_of(root)
    if options.print_arrows:
        for node in sorted(arrows):
            for target in sorted(arrows[node]):
                print(f"{node} -> {target}")
    components = strongly_connected(arrows)
    for component in components:
        circle = circle_through(arrows, component)
        print("circle: " + " -> ".join(circle))
        for node, target in zip(circle, circle[1:]):
            including, included = arrows[node][target]
            print(f"  {including} includes {included}")
    count = sum(len(targets) for targets in arrows.values())
    summary = f"{len(arrows)} nodes (a header and its source are one), {count} arrows"
    if components:
        print(f"include graph of {', '.join(SCANNED)}: {summary}, {len(components)} circle(s)")
        return 1
    print(f"include graph of {', '.join(SCANNED)}: {summary}, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
