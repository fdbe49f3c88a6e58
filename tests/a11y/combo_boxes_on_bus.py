"""Reads the tool's selectors from the accessibility bus as a screen reader does: each is announced by its
caption, and its chosen item is there as its text and as the selected item of its list."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Caption, the item the selector shows once the tool has identified the simulator.
EXPECTED = [
    ("Baud rate", "19200"),
    ("Evaluation mode", "RIGHT EDGE"),
    ("Tolerance mode", "MANUAL (UP/LO)"),
    ("RS-232 mode", "STATIC"),
]


def descendants(node):
    yield node
    for i in range(min(node.get_child_count(), 500)):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from descendants(child)


def find_application(name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and name in (app.get_name() or "").lower():
                return app
        time.sleep(0.2)
    return None


def chosen_in_list(combo):
    for node in descendants(combo):
        if node.get_role() == Atspi.Role.LIST_ITEM and node.get_state_set().contains(Atspi.StateType.SELECTED):
            return node.get_name()
    return None


def main():
    app = find_application("korva-qz-vador", 30)
    if app is None:
        print("the tool is not on the accessibility bus")
        return 1
    deadline = time.time() + 20
    failures = []
    while time.time() < deadline:
        combos = {}
        for node in descendants(app):
            if node.get_role() == Atspi.Role.COMBO_BOX:
                combos.setdefault(node.get_name(), node)
        failures = []
        for caption, item in EXPECTED:
            combo = combos.get(caption)
            if combo is None:
                failures.append(f"{caption}: no selector announced by this caption")
                continue
            text = combo.get_text_iface() if hasattr(combo, "get_text_iface") else None
            shown = text.get_text(0, text.get_character_count()) if text is not None else None
            if shown != item:
                failures.append(f"{caption}: text {shown!r}, not {item!r}")
            selected = chosen_in_list(combo)
            if selected != item:
                failures.append(f"{caption}: selected item {selected!r}, not {item!r}")
        if not failures:
            print("ok")
            return 0
        time.sleep(0.5)  # the identification may still be filling the selectors
    print("\n".join(failures))
    return 1


sys.exit(main())
