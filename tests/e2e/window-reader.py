#!/usr/bin/python3
# Reads what a running program's windows show through the desktop's accessibility interface
# (AT-SPI), the way a screen reader does. It answers one command per line on standard input with
# one line of JSON on standard output:
#   tree PID      every showing object of the program with process id PID, as a list of
#                 {"role", "name", "description", "text", "x", "y", "w", "h", "states", "depth",
#                 "window", "windowId"} (the description is a button's tool tip)
#                 ("text" is the object's text contents where it has any; positions are on screen;
#                 "window" is the title of the top-level window the object belongs to, "windowId"
#                 that window's object path on the bus, the same in every read while it lives)
#   apps          the process ids of the programs on the accessibility bus
#   quit          ends the reader
# An object that goes away while it is read is left out; an unknown command answers {"error": ...}.
import json
import sys
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 40
MAX_CHILDREN = 400  # a list longer than this is read only as far as a person would scroll


def state_names(obj):
    names = []
    try:
        states = obj.get_state_set()
    except Exception:
        return names
    for state, name in ((Atspi.StateType.SHOWING, "showing"), (Atspi.StateType.VISIBLE, "visible"),
                        (Atspi.StateType.FOCUSED, "focused"), (Atspi.StateType.CHECKED, "checked"),
                        (Atspi.StateType.SELECTED, "selected"), (Atspi.StateType.ACTIVE, "active"),
                        (Atspi.StateType.ENABLED, "enabled"), (Atspi.StateType.EXPANDED, "expanded")):
        if states.contains(state):
            names.append(name)
    return names


def text_of(obj):
    try:
        text = obj.get_text_iface()
        if text is None:
            return ""
        count = text.get_character_count()
        return text.get_text(0, min(count, 20000)) if count > 0 else ""
    except Exception:
        return ""


def walk(obj, depth, window, window_id, out):
    # The states and the role first: a hidden object is left out without asking it for more.
    states = state_names(obj)
    try:
        role = obj.get_role_name()
        if depth > 1 and "showing" not in states and role not in ("page tab", "table cell", "list item", "tree item"):
            return
        name = obj.get_name() or ""
        description = obj.get_description() or ""
    except Exception:
        return
    if depth == 1:
        window = name
        try:
            window_id = obj.path or ""
        except Exception:
            window_id = ""
    x = y = w = h = 0
    try:
        ext = obj.get_extents(Atspi.CoordType.SCREEN)
        x, y, w, h = ext.x, ext.y, ext.width, ext.height
    except Exception:
        pass
    out.append({"role": role, "name": name, "description": description, "text": text_of(obj), "x": x, "y": y, "w": w, "h": h,
                "states": states, "depth": depth, "window": window, "windowId": window_id})
    if depth >= MAX_DEPTH:
        return
    try:
        count = min(obj.get_child_count(), MAX_CHILDREN)
    except Exception:
        return
    for i in range(count):
        try:
            child = obj.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, window, window_id, out)


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "quit":
                break
            if words[0] == "apps":
                desktop = Atspi.get_desktop(0)
                pids = []
                for i in range(desktop.get_child_count()):
                    app = desktop.get_child_at_index(i)
                    try:
                        pids.append(app.get_process_id())
                    except Exception:
                        pass
                answer = pids
            elif words[0] == "tree" and len(words) == 2:
                app = find_app(int(words[1]))
                answer = []
                if app is not None:
                    app.clear_cache()  # names and texts change while the program runs
                    walk(app, 0, "", "", answer)
            else:
                answer = {"error": "unknown command " + words[0]}
        except Exception as error:  # the bus or the program went away mid-read
            answer = {"error": str(error)}
        sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
