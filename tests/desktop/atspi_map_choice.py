#!/usr/bin/env python3
"""The Map: box as a screen reader meets it, over AT-SPI on the session bus: the built launcher is
started in a fresh demo copy, the box is found through its label, its items are listed, one is
picked from the opened list, and the started stand-in server's command line shows the choice.

Usage: atspi_map_choice.py LAUNCHER SOURCE_DIR BUILD_DIR (run under scripts/with-display)."""

import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

LIMIT_S = 30


def eventually(condition, what):
    deadline = time.monotonic() + LIMIT_S
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting: " + what)
        time.sleep(0.1)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def tree(node):
    yield node
    for child in node:
        if child is not None:
            yield from tree(child)


def application_of(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def servers_in(folder):
    """Process ids of the stand-in servers whose program lies in `folder`."""
    program = os.path.realpath(os.path.join(folder, "HalfLife", "hlds.exe"))
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/exe") == program:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def started_arguments(log):
    """The argument vectors the stand-in servers wrote to their start log, one list per start."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return []
    starts, current = [], None
    for line in lines:
        if line == "record":
            current = []
        elif line.startswith("arg ") and current is not None:
            current.append(line.split(":", 1)[1])
        elif line == "end" and current is not None:
            starts.append(current)
            current = None
    return starts


def run(launcher, source, build, demo):
    subprocess.run([os.path.join(source, "scripts", "make-demo-copy"), demo, build], check=True)
    with open(os.path.join(demo, "HalfLife", "cstrike", "mapcycle.txt"), encoding="latin-1") as f:
        cycle = [line.strip() for line in f if line.strip()]
    # the stand-in writes its own command line here when it starts
    log = os.path.join(demo, "standin.log")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", TARNWICK_STANDIN_LOG=log,
               TARNWICK_STANDIN_OWNER_PID=str(os.getpid()))
    process = subprocess.Popen([launcher], cwd=demo, env=env)
    try:
        app = eventually(lambda: application_of(process.pid), "the launcher on the accessibility bus")
        # the box is found the way a screen reader names it: through its label
        label = eventually(
            lambda: next((n for n in tree(app) if n.getRole() == pyatspi.ROLE_LABEL and n.name == "Map:"), None),
            'the label "Map:"')
        targets = [r.getTarget(i) for r in label.getRelationSet()
                   if r.getRelationType() == pyatspi.RELATION_LABEL_FOR for i in range(r.getNTargets())]
        check(len(targets) == 1 and targets[0].getRole() == pyatspi.ROLE_COMBO_BOX,
              f'"Map:" labels one combo box, not {targets}')
        combo = targets[0]

        items = next((c for c in combo if c.getRole() == pyatspi.ROLE_LIST), None)
        check(items is not None, "the combo box shows no list of items")
        names = [item.name for item in items]
        check(names == cycle, f"items {names}, map cycle {cycle}")
        actions = combo.queryAction()
        action_names = [actions.getName(i) for i in range(actions.nActions)]
        check("ShowMenu" in action_names, f"no action opens the list: {action_names}")

        # open the list and pick the third map where the list shows it
        chosen = cycle[2]
        check(actions.doAction(action_names.index("ShowMenu")), "the list did not open")
        item = items[2]
        eventually(lambda: item.getState().contains(pyatspi.STATE_SHOWING), "the opened list")
        box = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)
        edit = next(c for c in combo if c.getRole() == pyatspi.ROLE_TEXT)
        eventually(lambda: edit.queryText().getText(0, -1) == chosen, f"{chosen} in the box")

        # the choice reaches the server: "Start Server" from the Server menu
        start = next(n for n in tree(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == "Start Server")
        press = start.queryAction()
        press_names = [press.getName(i) for i in range(press.nActions)]
        check("Press" in press_names, f'"Start Server" cannot be pressed: {press_names}')
        press.doAction(press_names.index("Press"))
        starts = eventually(lambda: started_arguments(log), "a stand-in server started")
        check(len(starts) == 1, f"{len(starts)} servers started")
        arguments = starts[0]
        check("+map" in arguments and arguments[arguments.index("+map") + 1] == chosen,
              f"server started with {arguments}")
    finally:
        end_launcher(process, demo)


def end_launcher(process, demo):
    """Ends the launcher started in `demo` and any stand-in server it left running."""
    process.terminate()
    process.wait(20)
    for server in servers_in(demo):
        os.kill(server, signal.SIGKILL)


def run_in_demo(run, passed):
    """`run(LAUNCHER, SOURCE_DIR, BUILD_DIR, demo)` from the command line's arguments in a fresh
    folder; prints PASS with `passed`, or FAIL with what failed, and returns the exit status."""
    launcher, source, build = (os.path.abspath(argument) for argument in sys.argv[1:4])
    with tempfile.TemporaryDirectory() as demo:
        try:
            run(launcher, source, build, demo)
        except AssertionError as failure:
            print("FAIL:", failure)
            return 1
    print("PASS:", passed)
    return 0


def main():
    return run_in_demo(run, "the Map: box lists its items over AT-SPI and the picked map starts the server")


if __name__ == "__main__":
    sys.exit(main())
