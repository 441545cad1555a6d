"""Korinto under a real screen reader: Orca on an X display, heard through its debug file.

  orca_session_test.py --exe KORINTO

Starts Orca and the program (limited to 10 bytes) as an unprivileged user, types into the body
with xdotool and reads what Orca would speak from the SPEECH OUTPUT lines of its debug file:
where-am-I in the body speaks the count and the limit, a keystroke refused at the limit is
spoken once however long the key is held, and flat review of the counter's line speaks the
figure. No audio device is needed: Orca writes what it speaks before it hands it on, and speaks
to its debug file alone when speech-dispatcher finds no sound device and does not start.
Exits 0 on success, 1 on a failure, 77 when it cannot run here (not root, or tools missing).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ibus_session_test import MARKER, as_nobody, make_folder, stop_marked  # noqa: E402
from user_session_test import (Checks, Display, Failure, OutOfTime, Processes,  # noqa: E402
                               wait_for)

SKIP = 77
WHOLE_TEST_SECONDS = 75
NOBODY = 65534
# A custom limit of 5 full-width characters: 10 bytes.
CAPTION = "Korinto - 任意(10Bytesまで)"
SETTINGS = ["Korinto ver 3.1", "",
            "[WindowState]", "0", "[Top]", "1500", "[Left]", "1500", "[Height]", "4000",
            "[Width]", "7000", "[Terminal]", "Option", "[intMaxString]", "5", "[Enter]", "False",
            "[SMTP Server]", "", "[Mail Address]", "", "[Name]", "", "[Mail Subject]", "",
            "[Log Output]", "False", "[Log Date]", "1", "[Log Address]", "1",
            "[Log Subject]", "1", "[Log Message]", "1"]
REFUSED = "上限のため入力できません"


class Speech:
    """What Orca says, read from its debug output as it comes.

    Orca writes its debug file through a buffer that is flushed only when full, except on a
    terminal, where each line goes out whole: its debug file is the far end of a terminal of the
    test's own, drained by a thread so that Orca never waits on it.
    """

    def __init__(self, owner):
        # The near end stays open too: without a reader on the far end the terminal would end.
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        os.chown(self.path, owner, -1)
        self.lock = threading.Lock()
        self.said = []
        self.taken = 0
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        pending = b""
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return  # the far end closed
            if not data:
                return
            *lines, pending = (pending + data).split(b"\n")
            for line in lines:
                text = line.decode("utf-8", "replace")
                m = re.search(r"SPEECH OUTPUT: '(.*?)'", text)
                if m:
                    with self.lock:
                        self.said.append(m.group(1))

    def lines(self):
        """Every utterance since the last call."""
        with self.lock:
            new = self.said[self.taken:]
            self.taken = len(self.said)
        return new

    def heard(self, what, predicate, timeout=5):
        """Waits for an utterance that predicate accepts; all that was said meanwhile."""
        said = []

        def look():
            said.extend(self.lines())
            return any(predicate(s) for s in said)

        try:
            wait_for(what, look, timeout, interval=0.1)
        except Failure:
            raise Failure("Orca did not speak %s; it said %r" % (what, said))
        return said


def session(exe, processes, display, workdir, checks):
    home = os.path.join(workdir, "home")
    runtime = os.path.join(home, "run")
    folder = os.path.join(workdir, "program")
    for path, mode in ((home, 0o755), (runtime, 0o700), (folder, 0o755)):
        make_folder(path, mode)
    program = os.path.join(folder, "korinto")
    shutil.copy(exe, program)
    settings = os.path.join(folder, "korinto.ini")
    with open(settings, "wb") as f:
        f.write("".join(line + "\r\n" for line in SETTINGS).encode("cp932"))
    for path in (program, settings):
        os.chown(path, NOBODY, NOBODY)

    display.start()
    env = dict(display.env(), HOME=home, XDG_RUNTIME_DIR=runtime, **{MARKER: workdir})
    bus = processes.start(as_nobody(["dbus-daemon", "--session", "--nofork", "--print-address=1"]),
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    speech = Speech(NOBODY)
    processes.start(as_nobody(["orca", "--replace", "--debug-file=" + speech.path]), env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    speech.heard("that it started", lambda s: s.startswith("Screen reader on"), 30)

    processes.start(as_nobody([program]), cwd=folder, env=dict(env, QT_QPA_PLATFORM="xcb"),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main = wait_for("the main window", lambda: display.window_titled(CAPTION), 20)
    display.run(["xdotool", "windowactivate", "--sync", main])
    display.expect_active(CAPTION)
    speech.heard("the focused body", lambda s: s.startswith("本文"), 10)

    def typed(text):
        display.run(["xdotool", "type", "--delay", "40", text])
        speech.heard("the echo of %r" % text[-1], lambda s: s.strip() == text[-1])

    def notices(said):
        return sum(REFUSED in s for s in said)

    typed("abcdefgh")
    display.key("KP_Enter")  # where-am-I
    try:
        speech.heard("the count and the limit at where-am-I",
                     lambda s: "8バイト、上限10バイト" in s)
    except Failure as e:
        checks.failures.append(str(e))

    # At 10 bytes every key is refused; a held key repeats, and is spoken of once.
    typed("ij")
    display.run(["xdotool", "key", "--delay", "40"] + ["k"] * 8)
    try:
        said = speech.heard("the refused key", lambda s: REFUSED in s)
        time.sleep(1.0)
        said += speech.lines()
        checks.equal("notices for a held key: %r" % said, notices(said), 1)
        time.sleep(1.5)  # quiet since the last refused key
        display.key("k")
        speech.heard("the key refused again after a pause", lambda s: REFUSED in s)
    except Failure as e:
        checks.failures.append(str(e))

    # Flat review: the body's line, then the one above, where the counter stands.
    display.key("KP_Up")
    speech.heard("the body's line in flat review", lambda s: s == "abcdefghij")
    display.key("KP_Home")
    try:
        speech.heard("the counter's figure in flat review",
                     lambda s: re.search(r"^現在のバイト数\S*\s+10(\s|$)", s))
    except Failure as e:
        checks.failures.append(str(e))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("SKIP: Orca runs as an unprivileged user, and switching to one needs root")
        return SKIP
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "setpriv",
                                 "dbus-daemon", "orca") if not shutil.which(tool)]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP

    def out_of_time(signum, frame):
        raise OutOfTime("signal %d" % signum)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(WHOLE_TEST_SECONDS)

    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="korinto-orca-")
    os.chmod(workdir, 0o755)
    checks = Checks()
    error = None
    started = time.monotonic()
    try:
        session(args.exe, processes, Display(processes, workdir), workdir, checks)
    except (Failure, OutOfTime) as e:
        error = str(e) or type(e).__name__
    finally:
        signal.alarm(0)
        processes.stop_all()
        stop_marked(workdir)
        shutil.rmtree(workdir, ignore_errors=True)
    return checks.report(error, started)


if __name__ == "__main__":
    sys.exit(main())
