#!/usr/bin/env python3
"""The headless program tarnwickd.exe under Wine, run from outside as a service or an operator at a
console runs it, on a fresh copy of the demo folder whose Half-Life folder holds the Win32 stand-in
server as hlds.exe:

  1. without a starting map it starts nothing: exit status 2 and one line on standard error;
  2. with Map=de_dust in tarnwick.ini, `--start --folder <copy>` starts the stand-in in the Half-Life
     folder with the settings' command line and prints "Tarnwick: Running";
  3. Ctrl+C (Wine hands a SIGINT of the program's process to its console control handlers as
     CTRL_C_EVENT) stops the server, and the program ends with status 0, leaving no stand-in.

usage: headless.py TARNWICKD_EXE STANDIN_HLDS_EXE DEMO_FOLDER
Needs wine; WINEPREFIX and friends come from the environment.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading

import endtoend
from endtoend import Failure, processes_of, start_records, wait_for, windows_path

PATIENCE = 120  # seconds; only guards against a hang


class Headless:
    """tarnwickd.exe running under Wine, its standard output and error read as they come."""

    def __init__(self, program, arguments, environment, cwd):
        self.program = program
        self.process = subprocess.Popen(["wine", program] + arguments, cwd=cwd, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.out, self.err = [], []
        self.readers = [threading.Thread(target=self._read, args=(stream, lines), daemon=True)
                        for stream, lines in ((self.process.stdout, self.out), (self.process.stderr, self.err))]
        for reader in self.readers:
            reader.start()

    @staticmethod
    def _read(stream, lines):
        for line in stream:
            lines.append(line.decode("utf-8", "replace").rstrip("\r\n"))

    def finish(self, patience=PATIENCE):
        """The exit status once the program has ended and both streams are read to their end."""
        status = self.process.wait(timeout=patience)
        for reader in self.readers:
            reader.join(patience)
        return status

    def kill(self):
        """Ends the program, should the test end before it did (only what this test started)."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for pid in processes_of(windows_path(self.program)):
            os.kill(pid, signal.SIGKILL)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main(tarnwickd, standin, demo):
    endtoend.UNDER_WINE = True
    work = tempfile.mkdtemp(prefix="tarnwick-headless-")
    folder = os.path.join(work, "Tarnwick")
    shutil.copytree(demo, folder)
    halflife = os.path.join(folder, "HalfLife")
    shutil.copy(standin, os.path.join(halflife, "hlds.exe"))
    with open(os.path.join(folder, "hlds.cfg"), "wb") as cfg:
        cfg.write(b'"' + windows_path(halflife).encode() + b'",""\r\n')
    runtime = os.path.join(work, "runtime")  # the folder locks and control pipes of this test alone
    os.mkdir(runtime)
    log = os.path.join(work, "starts.log")
    environment = dict(os.environ, TARNWICK_STANDIN_LOG=windows_path(log),
                       TARNWICK_RUNTIME_DIR=windows_path(runtime),
                       WINEDEBUG="-all")  # standard error holds the program's own lines alone
    server_program = windows_path(os.path.join(halflife, "hlds.exe"))
    # run from the temporary folder, not the launcher folder: --folder alone names it
    arguments = ["--start", "--folder", windows_path(folder)]
    headless = None
    try:
        # 1. no starting map
        headless = Headless(tarnwickd, arguments, environment, work)
        status = headless.finish()
        if status != 2 or len(headless.err) != 1 or "No starting map" not in headless.err[0]:
            raise Failure("without a starting map: exit status %d, standard error %r" % (status, headless.err))
        if headless.out or start_records(log):
            raise Failure("without a starting map something was started or told: %r" % headless.out)
        print("PASS no starting map: exit status 2, %r" % headless.err[0])

        # 2. the settings' server, started at once
        port = str(free_udp_port())
        with open(os.path.join(folder, "tarnwick.ini"), "wb") as ini:
            ini.write(b"[Server]\r\nPort=" + port.encode() + b"\r\nPlayers=12\r\nMap=de_dust\r\n")
        headless = Headless(tarnwickd, arguments, environment, work)
        wait_for('"Tarnwick: Running" on standard output',
                 lambda: "Tarnwick: Running" in headless.out or headless.process.poll() is not None)
        if "Tarnwick: Running" not in headless.out:
            raise Failure("tarnwickd ended with status %d: %r %r" % (headless.finish(), headless.out, headless.err))
        # "Running" is told once the process is made; the stand-in writes its record a moment later
        records = wait_for("the stand-in's start record", lambda: start_records(log))
        if len(records) != 1:
            raise Failure("%d servers started" % len(records))
        argv, cwd = records[0]["argv"], records[0]["cwd"]
        expected = ["-game", "cstrike", "-port", port, "+maxplayers", "12", "+map", "de_dust"]
        if not argv or argv[0].lower() != server_program.lower() or argv[1:] != expected:
            raise Failure("the server was started as %r, not as %r" % (argv, [server_program] + expected))
        if cwd.rstrip("\\").lower() != windows_path(halflife).rstrip("\\").lower():
            raise Failure("the server started in %r, not in the Half-Life folder" % cwd)
        running = wait_for("the stand-in's process", lambda: processes_of(server_program))
        print("PASS --start started %s in %s (Linux pid %s)" % (" ".join(argv), cwd, running))

        # 3. Ctrl+C: the server is stopped and the program ends with status 0
        headless.process.send_signal(signal.SIGINT)
        status = headless.finish()
        if status != 0 or "SIGINT: stopping the server" not in headless.out:
            raise Failure("after Ctrl+C: exit status %d, %r %r" % (status, headless.out, headless.err))
        if processes_of(server_program):
            raise Failure("a stand-in outlived tarnwickd")
        if headless.err:
            raise Failure("unexpected lines on standard error: %r" % headless.err)
        print("PASS Ctrl+C stopped the server, exit status 0; standard output: %r" % headless.out)
        return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAIL %s" % failure)
        return 1
    finally:
        if headless:
            headless.kill()
        for pid in processes_of(server_program):
            os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
