#!/usr/bin/env python3
"""Checks that the shell's modules include each other only along the links src/CMakeLists.txt
declares, and that those links form no cycle, so the static libraries link without a group.

Usage: module_includes.py SRC_DIR MODULE=USED,USED … (one argument per module; names/ is a module
of headers that may include no sibling)."""
import os
import re
import sys

INCLUDE = re.compile(rb'^\s*#\s*include\s+"([^"/]+)/')


def parse_uses(arguments):
    uses = {}
    for argument in arguments:
        module, _, used = argument.partition("=")
        uses[module] = [u for u in used.split(",") if u]
    return uses


def includes_per_module(src, modules):
    found = {m: {} for m in modules}
    for module in modules:
        for folder, _, files in os.walk(os.path.join(src, module)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, "rb") as source:
                    for line in source:
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1).decode("utf-8", "replace")
                        if target in modules and target != module:
                            found[module].setdefault(target, []).append(os.path.relpath(path, src))
    return found


def find_cycle(uses):
    state = {}

    def visit(module, trail):
        state[module] = "open"
        for used in uses.get(module, []):
            if state.get(used) == "open":
                return trail[trail.index(used):] + [used] if used in trail else [module, used]
            if used not in state:
                cycle = visit(used, trail + [used])
                if cycle:
                    return cycle
        state[module] = "done"
        return None

    for module in sorted(uses):
        if module not in state:
            cycle = visit(module, [module])
            if cycle:
                return cycle
    return None


def reachable(uses, module):
    seen, todo = set(), list(uses.get(module, []))
    while todo:
        used = todo.pop()
        if used not in seen:
            seen.add(used)
            todo.extend(uses.get(used, []))
    return seen


def main():
    src, uses = sys.argv[1], parse_uses(sys.argv[2:])
    on_disk = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    problems = [f"src/{d} is a module folder with no entry in the list" for d in sorted(on_disk - set(uses))]
    problems += [f"{m} uses {u}, which is not a module" for m in uses for u in uses[m] if u not in uses]
    cycle = find_cycle(uses)
    if cycle:
        problems.append("the declared links have a cycle: " + " -> ".join(cycle))
    found = includes_per_module(src, sorted(set(uses) & on_disk))
    for module in sorted(found):
        print(f"{module:10} includes {', '.join(sorted(found[module])) or '-'}")
        allowed = reachable(uses, module) | {"names"}
        if module == "names":
            allowed = set()
        for target, files in sorted(found[module].items()):
            if target not in allowed:
                problems.append(f"{module} includes {target} without linking it: {', '.join(sorted(set(files)))}")
    for problem in problems:
        print("error:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
