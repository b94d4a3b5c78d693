#!/usr/bin/python3
"""Reads and answers the message boxes of a running program through the accessibility bus.

Run inside the test desktop's environment (its session bus carries org.a11y.Bus):

    updater_a11y_probe.py list
        prints one JSON array: every dialog or alert window that is showing, as
        {"name": its accessible name (a message box's level: "Information", "Warning", ...),
         "role", "texts": [label texts in order], "buttons": [button names in order]}
    updater_a11y_probe.py press HEADING BUTTON [HEADING BUTTON ...]
        presses BUTTON in a showing dialog whose first text is HEADING (a different dialog for
        each pair), one right after the other; prints "pressed N"; exits 1 when one is missing.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DIALOG_ROLES = {Atspi.Role.DIALOG, Atspi.Role.ALERT}


def children(node):
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return []
    result = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue
        if child is not None:
            result.append(child)
    return result


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return False


def descendants(node):
    stack = list(reversed(children(node)))
    while stack:
        node = stack.pop()
        yield node
        stack.extend(reversed(children(node)))


def dialogs():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for window in children(app):
            if window.get_role() in DIALOG_ROLES and showing(window):
                yield window


def describe(window):
    texts, buttons = [], []
    for node in descendants(window):
        role = node.get_role()
        if role == Atspi.Role.LABEL and showing(node):
            texts.append(node.get_name())
        elif role == Atspi.Role.PUSH_BUTTON and showing(node):
            buttons.append(node.get_name())
    return {"name": window.get_name(), "role": window.get_role_name(), "texts": texts, "buttons": buttons}


def heading(window):
    for node in descendants(window):
        if node.get_role() == Atspi.Role.LABEL and showing(node):
            return node.get_name()
    return None


def main(argv):
    Atspi.init()
    if argv[:1] == ["list"]:
        print(json.dumps([describe(w) for w in dialogs()]), flush=True)
        return 0
    if argv[:1] == ["press"] and len(argv) >= 3 and len(argv) % 2 == 1:
        pairs = list(zip(argv[1::2], argv[2::2]))
        # Find every target first, so the presses follow each other as closely as possible.
        targets = []
        for title, button in pairs:
            found = None
            for window in dialogs():
                if heading(window) != title or any(window == t[0] for t in targets):
                    continue
                for node in descendants(window):
                    if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == button:
                        found = (window, node)
                        break
                if found:
                    break
            if not found:
                print(f"no button {button!r} in a dialog {title!r}", file=sys.stderr, flush=True)
                return 1
            targets.append(found)
        refused = [title for (title, _), (_, node) in zip(pairs, targets) if not node.get_action_iface().do_action(0)]
        if refused:
            print(f"the button was not pressed in {refused}", file=sys.stderr, flush=True)
            return 1
        print(f"pressed {len(targets)}", flush=True)
        return 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
