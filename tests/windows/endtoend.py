#!/usr/bin/env python3
"""The Windows launcher as an operator meets it: tarnwick.exe runs under Wine on the test display in
a fresh copy of the demo folder, and everything is checked from outside, over X and on disk:

  1. the main window appears titled "Tarnwick: Idle";
  2. a check box on the Server.cfg tab, clicked with the real pointer, rewrites server.cfg: exactly
     one line changes, to the same variable with another value, and the file keeps its CR LF lines;
  3. Server > Start Server starts the Win32 stand-in server in the Half-Life folder (its start
     record names the program and the folder);
  4. the launcher then hides in the notification area, comes back on a double-click on its tray
     icon, and Server > Stop Server ends the stand-in.

usage: endtoend.py TARNWICK_EXE STANDIN_HLDS_EXE DEMO_FOLDER
Needs DISPLAY (a window manager running), wine, xdotool, xprop and ImageMagick's import.
A Windows program is started through "wine"; WINEPREFIX and friends come from the environment.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

PATIENCE = 120  # seconds; only guards against a hang (a fresh Wine prefix starts slowly)


class Failure(Exception):
    pass


def output(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def wait_for(what, probe, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.25)
    raise Failure("gave up waiting for " + what)


UNDER_WINE = False


def windows_path(path):
    """How the launcher names a path: under Wine the Windows name of a Linux path."""
    if not UNDER_WINE:
        return path
    return output("winepath", "-w", path).decode().strip()


# --- windows over X ---------------------------------------------------------------------------

def windows_titled(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"], capture_output=True)
    return [int(w) for w in found.stdout.split()]


def window_pid(window):
    text = subprocess.run(["xprop", "-id", str(window), "_NET_WM_PID"], capture_output=True).stdout.decode()
    return int(text.split("=")[1]) if "=" in text else None


def viewable(window):
    """Whether the window is mapped and shown on the X server."""
    state = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True).stdout.decode()
    return "Map State: IsViewable" in state


def double_click_tray_icon():
    """A double-click on the rightmost icon of the tray host (trayer, placed at the top right)."""
    width = int(output("xdotool", "getdisplaygeometry").split()[0])
    subprocess.run(["xdotool", "mousemove", "--sync", str(width - 12), "12", "click", "--repeat", "2",
                    "--delay", "80", "1"], check=True)


def title_of(window):
    return output("xdotool", "getwindowname", str(window)).decode().rstrip("\n")


def keys(window, *names):
    """Presses keys on the real keyboard, in the window given the focus first."""
    activate(window)
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        time.sleep(0.3)


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)
    time.sleep(0.5)


def screenshot(window):
    """The window's pixels as (width, height, rgb bytes)."""
    data = output("import", "-silent", "-window", str(window), "-depth", "8", "ppm:-")
    fields = []
    position = 0
    while len(fields) < 4:  # "P6", width, height, maximum value; '#' comments do not occur
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure("unexpected screenshot format")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def unchecked_boxes(window):
    """Centres of the enabled, unchecked check boxes shown in the window, top to bottom: closed
    (near) white squares of 7 to 16 pixels with nothing drawn inside. Line edits and lists are
    closed white areas as well, but never that small and square."""
    width, height, rgb = screenshot(window)

    def white(x, y):  # near white: the rounded corners of some styles blend in a little
        i = (y * width + x) * 3
        return min(rgb[i:i + 3]) >= 0xF0

    boxes, seen = [], set()
    for y in range(1, height - 17):
        for x in range(1, width - 17):
            if (x, y) in seen or not white(x, y) or white(x - 1, y) or white(x, y - 1):
                continue
            # the white area from here, given up as soon as it grows beyond a check box
            area, todo, closed = {(x, y)}, [(x, y)], True
            while todo and closed:
                px, py = todo.pop()
                for q in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if q in area or not (0 <= q[0] < width and 0 <= q[1] < height) or not white(*q):
                        continue
                    if abs(q[0] - x) > 17 or abs(q[1] - y) > 17:
                        closed = False
                        break
                    area.add(q)
                    todo.append(q)
            seen |= area
            if not closed:
                continue
            xs, ys = [p[0] for p in area], [p[1] for p in area]
            w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
            # square, and empty: a tick would take more than a tenth of it
            if 7 <= w <= 16 and 7 <= h <= 16 and abs(w - h) <= 2 and len(area) >= 0.9 * w * h:
                boxes.append(((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2))
    return boxes


# --- the launcher's files and the stand-in's start records ---------------------------------------

def start_records(log):
    """The stand-in's start records (format in tools/standin-server/standin_log.h)."""
    if not os.path.exists(log):
        return []
    data = open(log, "rb").read()
    records, position = [], 0

    def line_word(word):
        nonlocal position
        if not data.startswith(word, position):
            raise Failure("damaged start record at byte %d" % position)
        position += len(word)

    def number(terminator):
        nonlocal position
        end = data.index(terminator, position)
        value = int(data[position:end])
        position = end + 1
        return value

    def counted():
        nonlocal position
        length = number(b":")
        value = data[position:position + length]
        position += length + 1
        return value.decode("utf-8", "replace")

    while position < len(data):
        try:
            line_word(b"record\npid ")
            number(b"\n")
            line_word(b"cwd ")
            cwd = counted()
            line_word(b"argc ")
            argv = []
            for _ in range(number(b"\n")):
                line_word(b"arg ")
                argv.append(counted())
            while data.startswith(b"env ", position):  # the variables the program was given
                line_word(b"env ")
                counted()
            line_word(b"end\n")
        except (ValueError, Failure):
            break  # a record still being written
        records.append({"cwd": cwd, "argv": argv})
    return records


def processes_of(program):
    """Linux pids of the processes running `program`. Under Wine a process shows its Windows path
    as its first argument; paths are compared without regard to case or kind of slash."""
    def normal(path):
        return path.replace("\\", "/").lower()

    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            first = open("/proc/%s/cmdline" % entry, "rb").read().split(b"\0")[0].decode("utf-8", "replace")
        except OSError:
            continue
        if normal(first) == normal(program):
            pids.append(int(entry))
    return pids


def changed_lines(before, after):
    old, new = before.split(b"\r\n"), after.split(b"\r\n")
    if len(old) != len(new):
        raise Failure("server.cfg changed its number of lines: %d -> %d" % (len(old), len(new)))
    return [(a, b) for a, b in zip(old, new) if a != b]


# --- the test ---------------------------------------------------------------------------------

def main(launcher, standin, demo):
    global UNDER_WINE
    UNDER_WINE = launcher.endswith(".exe")
    work = tempfile.mkdtemp(prefix="tarnwick-e2e-")
    folder = os.path.join(work, "Tarnwick")
    shutil.copytree(demo, folder)
    halflife = os.path.join(folder, "HalfLife")
    shutil.copy(launcher, folder)
    shutil.copy(standin, os.path.join(halflife, "hlds.exe"))
    with open(os.path.join(folder, "hlds.cfg"), "wb") as cfg:
        cfg.write(b'"' + windows_path(halflife).encode() + b'",""\r\n')
    server_cfg = os.path.join(halflife, "cstrike", "server.cfg")
    log = os.path.join(work, "starts.log")
    environment = dict(os.environ, TARNWICK_STANDIN_LOG=windows_path(log))
    program = os.path.join(folder, os.path.basename(launcher))
    command = ["wine", program] if UNDER_WINE else [program]
    launched = subprocess.Popen(command, cwd=folder, env=environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    skipped = []
    try:
        # 1. the main window, idle
        # The window's owner: the process started here, or one whose first argument is the
        # launcher's path as Windows names it (should Wine start the program in a process of its own).
        def ours(title):
            pids = set(processes_of(windows_path(program))) | {launched.pid}
            return [w for w in windows_titled(title) if window_pid(w) in pids]

        window = wait_for('a window titled "Tarnwick: Idle"', lambda: ours("Tarnwick: Idle"))[0]
        print('PASS window "Tarnwick: Idle" shown (X window 0x%x)' % window)

        # 2. a check box on the Server.cfg tab rewrites server.cfg
        on_first_tab = len(unchecked_boxes(window))
        keys(window, "ctrl+Tab")
        boxes = wait_for("the Server.cfg tab with its check boxes",
                         lambda: (lambda b: b if len(b) > max(on_first_tab, 4) else None)(unchecked_boxes(window)),
                         patience=15)
        original = open(server_cfg, "rb").read()
        x, y = boxes[0]

        def click_and_read(before):
            subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"],
                           check=True)
            return wait_for("server.cfg to change", lambda: (lambda b: b if b != before else None)(
                open(server_cfg, "rb").read()), patience=30)

        # The first write puts every line in the launcher's own form; the second click shows that
        # the box owns exactly one line, which it switches back.
        ticked = click_and_read(original)
        cleared = click_and_read(ticked)
        changes = changed_lines(ticked, cleared)
        if len(changes) != 1:
            raise Failure("one click changed %d lines of server.cfg: %r" % (len(changes), changes))
        on, off = changes[0]
        if on.split()[0] != off.split()[0] or on.split()[-1] == off.split()[-1]:
            raise Failure("the click changed %r into %r" % (on, off))
        if off not in original.split(b"\r\n"):
            raise Failure("the box did not switch %r back to its first value" % off)
        if not cleared.endswith(b"\r\n") or b"\n" in cleared.replace(b"\r\n", b""):
            raise Failure("server.cfg lost its CR LF line ends")
        print("PASS clicks at (%d, %d) rewrote server.cfg: %s <-> %s" % (x, y, off.decode(), on.decode()))

        # 3. Server > Start Server asks for a starting map first, then starts the stand-in with it
        # in the Half-Life folder
        def start_server():
            keys(window, "alt", "Right", "Down", "Down", "Return")

        start_server()
        prompt = wait_for('the message box asking for a starting map', lambda: ours("Tarnwick"))[0]
        keys(prompt, "Return")
        wait_for("the message box to close", lambda: prompt not in windows_titled("Tarnwick"), patience=30)
        activate(window)  # the map box has the focus now
        subprocess.run(["xdotool", "type", "--delay", "100", "de_dust2"], check=True)
        start_server()
        records = wait_for("the stand-in's start record", lambda: start_records(log))
        started = records[-1]
        if "de_dust2" not in started["argv"]:
            raise Failure("the server was started without the chosen map: %r" % started["argv"])
        server_program = windows_path(os.path.join(halflife, "hlds.exe"))
        if not started["argv"] or not started["argv"][0].lower().endswith("hlds.exe"):
            raise Failure("unexpected program started: %r" % started["argv"])
        if started["cwd"].rstrip("\\").lower() != windows_path(halflife).rstrip("\\").lower():
            raise Failure("the server started in %r, not in the Half-Life folder" % started["cwd"])
        running = wait_for("the stand-in's process", lambda: processes_of(server_program))
        print("PASS Start Server started %s in %s (Linux pid %s)" % (started["argv"][0], started["cwd"], running))

        # 4. Server > Stop Server ends it. After a start whose server lives the launcher hides in the
        # notification area; the operator brings it back with a double-click on its icon, the one
        # icon in the tray host (trayer, at the top right of the screen)
        wait_for("the launcher to hide in the tray", lambda: not viewable(window), patience=30)
        double_click_tray_icon()
        wait_for("the launcher to come back from the tray", lambda: viewable(window), patience=30)
        print("PASS the launcher hid in the tray after the start and came back on a double-click on its icon")
        keys(window, "alt", "Right", "Down", "Down", "Down", "Return")
        wait_for("the stand-in to end", lambda: not processes_of(server_program), patience=30)
        print("PASS Stop Server ended the stand-in")
        for check, reason in skipped:
            print("SKIP %s: %s" % (check, reason))
        return 0
    except Failure as failure:
        print("FAIL %s" % failure)
        subprocess.run(["import", "-silent", "-window", "root", os.path.join(work, "screen.png")])
        print("the screen at the failure: %s" % os.path.join(work, "screen.png"))
        return 1
    finally:
        launched.kill()
        launched.wait()
        for pid in processes_of(windows_path(program)):
            os.kill(pid, 9)
        for pid in processes_of(windows_path(os.path.join(halflife, "hlds.exe"))):
            os.kill(pid, 9)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
