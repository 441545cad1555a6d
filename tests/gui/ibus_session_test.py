"""Korinto under a real Japanese input method: ibus-daemon with ibus-mozc on an X display.

  ibus_session_test.py --exe KORINTO

Composes あいう in the body and clicks the subject while it is still being composed, then
composes え in the body and ends the program with SIGTERM before it is committed. The body must
hold あいうえ and the subject nothing: under Qt's ibus plugin mozc commits the text a second time
into the box that got the focus. mozc refuses to run as root, so the session runs as nobody.
Exits 0 on success, 1 on a failure, 77 when it cannot run here (not root, or tools missing).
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
from user_session_test import Checks, Display, Failure, Processes, wait_for  # noqa: E402

SKIP = 77
NOBODY = 65534
MARKER = "KORINTO_IBUS_SESSION"
MOZC_ENGINE = "/usr/lib/ibus-mozc/ibus-engine-mozc"
CAPTION = "Korinto - 文字数制限なし"
# Points inside the boxes, in pixels of the main window's client area: the layout in twips / 15,
# below a menu bar of 18 to 30 pixels.
SUBJECT_POINT = (150, 73)
BODY_POINT = (150, 170)


def as_nobody(args):
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + args


def make_folder(path, mode=0o755):
    os.makedirs(path, exist_ok=True)
    os.chown(path, NOBODY, NOBODY)
    os.chmod(path, mode)


def stop_marked(marker):
    """Kills what the input method started on its own (its servers leave their process group):
    every process whose environment carries this session's marker, and nothing else."""
    wanted = ("%s=%s" % (MARKER, marker)).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                marked = wanted in f.read().split(b"\0")
        except OSError:
            continue
        if marked:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass


def session(exe, processes, display, workdir, checks):
    home = os.path.join(workdir, "home")
    runtime = os.path.join(home, "run")
    folder = os.path.join(workdir, "program")
    config = os.path.join(home, ".config")
    for path, mode in ((home, 0o755), (runtime, 0o700), (folder, 0o755), (config, 0o755),
                       (os.path.join(config, "mozc"), 0o755)):
        make_folder(path, mode)
    # mozc starts in hiragana, as a user who switched it on finds it.
    mozc = os.path.join(config, "mozc", "ibus_config.textproto")
    with open(mozc, "w") as f:
        f.write('engines {\n  name : "mozc-jp"\n  longname : "Mozc"\n  layout : "default"\n'
                '  layout_variant : ""\n  layout_option : ""\n  rank : 80\n}\n'
                'active_on_launch: True\n')
    os.chown(mozc, NOBODY, NOBODY)
    program = os.path.join(folder, "korinto")
    shutil.copy(exe, program)
    os.chown(program, NOBODY, NOBODY)

    display.start()
    env = dict(display.env(), HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
               **{MARKER: workdir})
    bus = processes.start(as_nobody(["dbus-daemon", "--session", "--nofork", "--print-address=1"]),
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    processes.start(as_nobody(["ibus-daemon", "--xim", "--panel=disable"]), env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def ibus(*args):
        done = subprocess.run(as_nobody(["ibus"] + list(args)), env=env, capture_output=True,
                              timeout=10)
        return done.stdout.decode().strip()

    wait_for("ibus-daemon", lambda: ibus("address") not in ("", "(null)"), 15)

    def mozc_chosen():
        ibus("engine", "mozc-jp")  # says it failed even when it did not
        return ibus("engine") == "mozc-jp"

    wait_for("the mozc engine", mozc_chosen, 20, interval=0.5)
    env.update(IBUS_ADDRESS=ibus("address"), QT_IM_MODULE="ibus", QT_QPA_PLATFORM="xcb")

    korinto = processes.start(as_nobody([program]), cwd=folder, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main = wait_for("the main window", lambda: display.window_titled(CAPTION), 20)
    display.run(["xdotool", "windowactivate", "--sync", main])
    display.expect_active(CAPTION)
    time.sleep(0.5)

    def click(point):
        display.run(["xdotool", "mousemove", "--window", main, str(point[0]), str(point[1]),
                     "click", "1"])

    display.run(["xdotool", "type", "--delay", "80", "aiu"])
    time.sleep(1.0)  # mozc shows あいう, not yet committed
    click(SUBJECT_POINT)
    time.sleep(1.0)  # the second commit arrives meanwhile
    click(BODY_POINT)
    time.sleep(0.5)
    display.run(["xdotool", "key", "ctrl+End"])
    display.run(["xdotool", "type", "--delay", "80", "e"])
    time.sleep(1.0)  # え still being composed
    os.kill(korinto.pid, signal.SIGTERM)
    try:
        checks.equal("exit code", korinto.wait(timeout=15), 0)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end on SIGTERM")

    with open(os.path.join(folder, "korinto.dat"), "rb") as f:
        checks.equal("korinto.dat", f.read().decode("cp932"), "あいうえ\r\n")
    with open(os.path.join(folder, "korinto.ini"), "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    checks.equal("the subject (korinto.ini line 26)", lines[25] if len(lines) > 25 else None, "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("SKIP: mozc runs only as an unprivileged user, and switching to one needs root")
        return SKIP
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "setpriv",
                                 "dbus-daemon", "ibus-daemon", "ibus") if not shutil.which(tool)]
    if not os.path.exists(MOZC_ENGINE):
        missing.append("ibus-mozc")
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP

    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="korinto-ibus-")
    os.chmod(workdir, 0o755)
    checks = Checks()
    error = None
    started = time.monotonic()
    try:
        session(args.exe, processes, Display(processes, workdir), workdir, checks)
    except Failure as e:
        error = str(e)
    finally:
        processes.stop_all()
        stop_marked(workdir)
        shutil.rmtree(workdir, ignore_errors=True)
    return checks.report(error, started)


if __name__ == "__main__":
    sys.exit(main())
