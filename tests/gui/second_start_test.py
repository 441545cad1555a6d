"""A second start of Korinto in the same folder brings the first one's window back.

  second_start_test.py --exe KORINTO

Starts the program on an X display with a window manager, minimises its window, starts it again
from the same folder: the second start ends at once, the first window is shown and active again,
and the first program's draft is saved whole when it ends. Then two starts at once, again and
again: one shows its window, the other raises it and ends (never "already running").
Exits 0 on success, 1 on a failure, 77 when no X tools are there.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from user_session_test import (Checks, Display, Failure, Processes, Program,  # noqa: E402
                               wait_for)

SKIP = 77
CAPTION = "Korinto - 文字数制限なし"
DRAFT = "一つ目の下書き\r\n"


def session(exe, processes, display, checks):
    display.start()
    folder = os.path.join(display.workdir, "korinto")
    os.mkdir(folder)
    shutil.copy2(exe, os.path.join(folder, "korinto"))
    with open(os.path.join(folder, "korinto.dat"), "wb") as f:
        f.write(DRAFT.encode("cp932"))
    first = Program(processes, display, folder)
    first.start(CAPTION)
    main = display.window_titled(CAPTION)

    display.run(["xdotool", "windowminimize", "--sync", main])
    wait_for("the window to be minimised", lambda: display.window_titled(CAPTION) is None, 10)
    # A later draft on disk that the second start must neither read nor write.
    with open(os.path.join(folder, "korinto.dat"), "wb") as f:
        f.write("別の内容\r\n".encode("cp932"))

    second = processes.start([os.path.join(folder, "korinto")], cwd=folder,
                             env=dict(display.env(), QT_QPA_PLATFORM="xcb",
                                      XDG_RUNTIME_DIR=os.path.join(display.workdir, "runtime")),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        checks.equal("the second start's exit code", second.wait(timeout=15), 0)
    except subprocess.TimeoutExpired:
        raise Failure("the second start did not end")
    wait_for("the first window to come back", lambda: display.window_titled(CAPTION) == main, 10)
    display.expect_active(CAPTION)

    os.kill(first.process.pid, signal.SIGTERM)
    first.wait_ended()
    checks.equal("korinto.dat", first.read("korinto.dat").decode("cp932"), DRAFT)
    racing_starts(folder, processes, display, checks)


def racing_starts(folder, processes, display, checks, rounds=10):
    """The one that finds the folder locked before the other listens waits for it."""
    env = dict(display.env(), QT_QPA_PLATFORM="xcb",
               XDG_RUNTIME_DIR=os.path.join(display.workdir, "runtime"))
    for round in range(rounds):
        runs = [processes.start([os.path.join(folder, "korinto")], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for _ in range(2)]
        # The one that says "already running" would wait for its box to be answered.
        wait_for("one of two racing starts to end (round %d)" % round,
                 lambda: any(run.poll() is not None for run in runs), 15)
        ended = next(run for run in runs if run.poll() is not None)
        staying = next(run for run in runs if run is not ended)
        checks.equal("the racing start's exit code (round %d)" % round, ended.returncode, 0)
        wait_for("the window of the start that stays", lambda: display.window_titled(CAPTION), 20)
        checks.equal("the start that stays (round %d)" % round, staying.poll(), None)
        os.kill(staying.pid, signal.SIGTERM)
        try:
            staying.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the start that stayed did not end on SIGTERM")
        wait_for("the window to go", lambda: display.window_titled(CAPTION) is None, 10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo")
               if not shutil.which(tool)]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="korinto-second-")
    checks = Checks()
    error = None
    started = time.monotonic()
    try:
        session(args.exe, processes, Display(processes, workdir), checks)
    except Failure as e:
        error = str(e)
    finally:
        processes.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)
    return checks.report(error, started)


if __name__ == "__main__":
    sys.exit(main())
