"""Process trees and their memory, for the benchmarks that measure the shell and its WebKit helpers."""

import os
import re


def _parents():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    return parents


def tree_pids(pid):
    """The process and all its descendants."""
    children = {}
    for child, parent in _parents().items():
        children.setdefault(parent, []).append(child)
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def desktop_pids(desktop_root, name):
    """Processes whose name starts with name (WebKit's helpers: "WebKit") started in this test
    desktop, found by its folder in their environment: they may have been re-parented away from
    the program that started them."""
    found = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit() and command_name(entry).startswith(name):
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if desktop_root.encode() in f.read():
                        found.add(int(entry))
            except OSError:
                pass
    return found


def pss_kib(pids):
    """The summed proportional set size of these processes, in KiB (those gone meanwhile count 0)."""
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                m = re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M)
                total += int(m.group(1)) if m else 0
        except OSError:
            pass
    return total
