#!/usr/bin/env python3
"""What the last build would take on N cores, from the times Ninja logged for each step.

    tools/build-schedule.py BUILD_DIR [--log FILE] [--jobs 15 ...] [--top 10]

Reads BUILD_DIR/build.ninja for the steps and their inputs, and a Ninja log (BUILD_DIR/.ninja_log,
or a copy of it taken right after one build) for how long each step took. Prints the processor
time of all steps, the longest chain of steps that wait for each other (no number of cores builds
faster than that), and replays the build at each -j the way Ninja 1.11 picks work: the ready step
written first in build.ninja starts first. The machine's load inflates every logged time alike, so
compare two builds measured in the same sitting.
"""
import argparse
import heapq
import os
import re
import sys


def read_manifest(path, edges):
    """Appends (outputs, inputs, rule) for every build statement of path and its includes."""
    base = os.path.dirname(path)
    with open(path) as f:
        text = f.read().replace("$\n", "")
    for line in text.split("\n"):
        include = re.match(r"^(include|subninja)\s+(\S+)", line)
        if include:
            read_manifest(os.path.join(base, include.group(2)), edges)
            continue
        if not line.startswith("build "):
            continue
        # Split at the first ':' that is not escaped as '$:'.
        body = line[len("build "):]
        parts = re.split(r"(?<!\$):", body, maxsplit=1)
        if len(parts) != 2:
            continue
        declared = parts[0].split(" | ")  # outputs | implicit outputs
        outs = tokens(declared[0]) + (tokens(declared[1]) if len(declared) > 1 else [])
        rest = tokens(parts[1])
        rule = rest[0] if rest else ""
        inputs = [t for t in rest[1:] if t not in ("|", "||", "|@")]
        edges.append((outs, inputs, rule))


def tokens(text):
    text = text.replace("$ ", "\0")
    return [t.replace("\0", " ").replace("$:", ":").replace("$$", "$") for t in text.split()]


def read_log(path):
    """Seconds each output took, from a Ninja log (the last entry of an output wins)."""
    took = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 4:
                took[fields[3]] = (int(fields[1]) - int(fields[0])) / 1000.0
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--log", help="Ninja log of one build (default BUILD_DIR/.ninja_log)")
    parser.add_argument("--jobs", type=int, nargs="+", default=[3, 15])
    parser.add_argument("--top", type=int, default=10, help="how many of the longest steps to list")
    parser.add_argument("--tail", type=int, default=0, help="list the steps that end last in the replay at the highest -j")
    args = parser.parse_args()

    edges = []
    read_manifest(os.path.join(args.build_dir, "build.ninja"), edges)
    took = read_log(args.log or os.path.join(args.build_dir, ".ninja_log"))

    producer = {}
    for index, (outs, _, _) in enumerate(edges):
        for out in outs:
            producer[out] = index
    # A step ran in this build when one of its outputs is in the log; the rest are up to date.
    cost = [max([took[o] for o in outs if o in took], default=None) for outs, _, _ in edges]
    ran = [c is not None for c in cost]
    cost = [c or 0.0 for c in cost]
    needs = [sorted({producer[i] for i in inputs if i in producer and producer[i] != index})
             for index, (_, inputs, _) in enumerate(edges)]

    compiled = [i for i, (outs, _, rule) in enumerate(edges) if ran[i] and rule.startswith("CXX_COMPILER")]
    print(f"{sum(ran)} steps ran, {len(compiled)} of them compiles; "
          f"{sum(cost):.1f} s of processor time ({sum(cost[i] for i in compiled):.1f} s compiling)")

    # Longest chain: each step's finish when it starts the moment its inputs are made.
    finish = [None] * len(edges)
    came_from = [None] * len(edges)
    sys.setrecursionlimit(10000)

    def earliest_finish(i):
        if finish[i] is None:
            start, before = 0.0, None
            for n in needs[i]:
                f = earliest_finish(n)
                if f > start:
                    start, before = f, n
            finish[i] = start + cost[i]
            came_from[i] = before
        return finish[i]

    last = max(range(len(edges)), key=earliest_finish)
    chain = []
    i = last
    while i is not None:
        if cost[i] > 0:
            chain.append(i)
        i = came_from[i]
    print(f"longest chain {finish[last]:.1f} s: " +
          " -> ".join(f"{short(edges[i][0][0])} {cost[i]:.1f}" for i in reversed(chain)))

    for jobs in args.jobs:
        wall, tail, spans = replay(edges, needs, cost, ran, jobs)
        print(f"-j{jobs}: {wall:.1f} s; the last compile ends at {tail:.1f} s")
    if args.tail:
        print(f"last to end at -j{args.jobs[-1]}:")
        for start, end, i in sorted(spans, key=lambda s: -s[1])[:args.tail]:
            print(f"  {start:6.1f} - {end:6.1f} s  {short(edges[i][0][0])}")

    print(f"longest steps:")
    for i in sorted(range(len(edges)), key=lambda i: -cost[i])[:args.top]:
        print(f"  {cost[i]:6.1f} s  {short(edges[i][0][0])}")


def replay(edges, needs, cost, ran, jobs):
    """Ninja 1.11's order: of the steps whose inputs are all made, the first written starts."""
    waiting = [len(n) for n in needs]
    users = [[] for _ in edges]
    for i, n in enumerate(needs):
        for m in n:
            users[m].append(i)
    ready = [i for i in range(len(edges)) if waiting[i] == 0]
    heapq.heapify(ready)
    running = []  # (finish, index)
    spans = []
    now, last_compile = 0.0, 0.0

    def done(i):
        for u in users[i]:
            waiting[u] -= 1
            if waiting[u] == 0:
                heapq.heappush(ready, u)

    while ready or running:
        while ready:
            i = ready[0]
            if not ran[i]:  # up to date or phony: done at once, takes no slot
                heapq.heappop(ready)
                done(i)
                continue
            if len(running) >= jobs:
                break
            heapq.heappop(ready)
            heapq.heappush(running, (now + cost[i], i))
            spans.append((now, now + cost[i], i))
        if not running:
            break
        now, i = heapq.heappop(running)
        if edges[i][2].startswith("CXX_COMPILER"):
            last_compile = max(last_compile, now)
        done(i)
    return now, last_compile, spans


def short(path):
    """CMakeFiles/window_tests.dir/Unity/unity_1_cxx.cxx.o reads window_tests#1."""
    path = re.sub(r"\.dir/Unity/unity_(\d+)_cxx\.cxx\.o$", r"#\1", path)
    return re.sub(r"^CMakeFiles/", "", path)


if __name__ == "__main__":
    main()
