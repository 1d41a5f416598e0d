#!/usr/bin/env python3
"""Checks the layers against the build's target graph.

Every project include must name a file of the including file's own target
or of a target that it links (directly or through the libraries it links);
no target may link one above it in the layer order; and no target may link a
project library that none of its files includes.

Usage: check_layers.py SOURCE_DIR TARGETS_DOT (from cmake --graphviz)
"""
import re
import sys
from pathlib import Path

# The layers, bottom first, each with the files that belong to it: folders
# (the files directly in them) or single files. A single file belongs to its
# own target rather than to its folder's.
LAYERS = [
    ("mopkit_packet_contents", ["platform/packet_reader/packet_contents.h",
                                "platform/packet_reader/packet_contents.cpp"]),
    ("mopkit_packet_reader", ["platform/packet_reader/"]),
    ("mopkit-packet-reader", ["platform/packet_reader/packet_reader_main.cpp"]),
    ("mopkit_core", ["platform/core/"]),
    ("mopkit_packet_description", ["platform/packet_reader/packet_description.h",
                                   "platform/packet_reader/packet_description.cpp"]),
    ("mopkit_bits", ["bits/"]),
    ("mopkit_bios", ["platform/bios/"]),
    ("mopkit_trash", ["platform/trash/"]),
    ("mopkit_dos", ["platform/dos/"]),
    ("mopkit_pc", ["platform/pc/"]),
    ("mopkit_platform", ["platform/program/"]),
    ("mopkit_terminal", ["platform/terminal/"]),
    ("mopkit_test_host", ["platform/test_host/"]),
    ("mopkit_screen", ["screen/"]),
    ("mopkit_biosutil", ["biosutil/"]),
    ("mopkit_file_picker", ["biosutil/picker/"]),
    ("mopkit_text_file_view", ["screen/viewer/"]),
    ("mopkit_app", ["app/"]),
    ("mopkit_launcher", ["app/launcher/"]),
    ("mopkit", ["app/launcher/main.cpp"]),
]
ORDER = [target for target, _ in LAYERS]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def target_of(path):
    folder = None
    for target, places in LAYERS:
        for place in places:
            if path == place:
                return target
            if place.endswith("/") and path.startswith(place) and "/" not in path[len(place):]:
                folder = target
    return folder


# Programs that another program runs rather than links: built before it
# (add_dependencies), which the graph draws as a link.
RUN_ONLY = {"mopkit-packet-reader"}


def read_links(dot):
    links = {}
    for line in Path(dot).read_text().splitlines():
        found = re.search(r"//\s*(\S+)\s*->\s*(\S+)\s*$", line)
        if found and found.group(1) != found.group(2) and found.group(2) not in RUN_ONLY:
            links.setdefault(found.group(1), set()).add(found.group(2))
    return links


def reachable(links, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in links.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def main():
    source, dot = Path(sys.argv[1]), sys.argv[2]
    links = read_links(dot)
    rank = {target: i for i, target in enumerate(ORDER)}
    faults = []

    for target in ORDER:
        for linked in sorted(links.get(target, ())):
            if linked in rank and rank[linked] >= rank[target]:
                faults.append(f"{target} links {linked}, which is not below it")

    used = {target: set() for target in ORDER}
    for file in sorted(source.glob("**/*")):
        relative = file.relative_to(source).as_posix()
        if file.suffix not in (".h", ".cpp") or relative.startswith(("build", "tests/", "bench/", "fuzz/")):
            continue
        target = target_of(relative)
        if target is None:
            faults.append(f"{relative}: belongs to no target of the layer table")
            continue
        allowed = reachable(links, target) | {target}
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = target_of(match.group(1))
            if included is None or included == target:
                continue
            used[target].add(included)
            if included not in allowed:
                direction = "above it" if rank[included] > rank[target] else "not linked"
                faults.append(f"{relative}:{number}: includes {match.group(1)} of {included}, "
                              f"which {target} does not link ({direction})")

    for target in ORDER:
        for linked in sorted(links.get(target, ())):
            if linked in rank and linked not in used[target]:
                faults.append(f"{target} links {linked} but none of its files includes it")

    for fault in faults:
        print(f"layers: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
