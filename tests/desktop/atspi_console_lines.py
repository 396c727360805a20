#!/usr/bin/env python3
"""The Server Console as a screen reader meets it, over AT-SPI on the session bus: the built
launcher is started in a fresh demo copy, its console opened and a stand-in server started from the
Server menu; the console's output is a named list whose lines are list items carrying their text.

Usage: atspi_console_lines.py LAUNCHER SOURCE_DIR BUILD_DIR (run under scripts/with-display)."""

import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

from atspi_map_choice import application_of, check, end_launcher, eventually, run_in_demo, tree


def press(app, name):
    item = eventually(
        lambda: next((n for n in tree(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == name), None),
        f'the menu item "{name}"')
    action = item.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f'"{name}" cannot be pressed: {names}')
    try:
        action.doAction(names.index("Press"))
    except GLib.GError:
        pass  # the launcher may answer only once the started server's window is up; the effect is checked


def run(launcher, source, build, demo):
    subprocess.run([os.path.join(source, "scripts", "make-demo-copy"), demo, build], check=True)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_DATA_HOME=os.path.join(demo, "user data"),
               TARNWICK_STANDIN_LOG=os.path.join(demo, "standin.log"),
               TARNWICK_STANDIN_OWNER_PID=str(os.getpid()))
    process = subprocess.Popen([launcher], cwd=demo, env=env)
    try:
        app = eventually(lambda: application_of(process.pid), "the launcher on the accessibility bus")
        press(app, "Server Console")
        output = eventually(
            lambda: next((n for n in tree(app) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Server output"),
                         None),
            'the list "Server output"')
        # a starting map, typed into the Map: box (found through its label), then "Start Server"
        label = next(n for n in tree(app) if n.getRole() == pyatspi.ROLE_LABEL and n.name == "Map:")
        combo = next(r.getTarget(0) for r in label.getRelationSet()
                     if r.getRelationType() == pyatspi.RELATION_LABEL_FOR)
        edit = next(c for c in combo if c.getRole() == pyatspi.ROLE_TEXT)
        maps = next(c for c in combo if c.getRole() == pyatspi.ROLE_LIST)
        edit.queryEditableText().setTextContents(maps[0].name)
        press(app, "Start Server")

        def started_line():
            lines = [line for line in output if line is not None]
            return next((line for line in lines if "Server started; its output is kept in" in line.name), None)

        line = eventually(started_line, "the launcher's note in the console")
        check(line.getRole() == pyatspi.ROLE_LIST_ITEM, f"a console line is a {line.getRoleName()}")
        check(line.getState().contains(pyatspi.STATE_SELECTABLE), "a console line cannot be selected")
    finally:
        end_launcher(process, demo)


if __name__ == "__main__":
    sys.exit(run_in_demo(run, "the Server Console's lines are list items of a named list over AT-SPI"))
