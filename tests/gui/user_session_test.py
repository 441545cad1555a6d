"""Korinto as a user meets it: typed into with the keyboard on an X display of the test's own.

  user_session_test.py --exe KORINTO --help-file korinto.txt --peer smtp_peer.py --out DIR

Starts Xvfb, openbox, a session bus and a local SMTP sink, runs the program from a fresh folder,
writes and sends a message through its windows with xdotool, closes it through the window
manager, checks what arrived and what the program left on disk, then starts it again to see what
it restored. On the way it reads the windows as a screen reader does (AT-SPI): the counter's
figure and its change events, the main window's role, the option groups' Tab stops; it opens the
log through the desktop's launcher with a stub editor, and a third run without any launcher must
say so.
Exits 0 on success, 1 on a failure (with a screenshot in DIR), 77 when no X tools are there.
"""
import argparse
import ctypes
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WHOLE_TEST_SECONDS = 100

RECIPIENT = "hanako@example.jp"
SUBJECT = "来週の打ち合わせ（確認）"
SERVER_HOST = "127.0.0.1"
OWN_ADDRESS = "taro@example.jp"
OWN_NAME = "山田 太郎"
# Typed before a limit is chosen: 43 bytes once the line break is left out of the count.
BODY_LINES = ["こんにちは、Korinto。", "来週の予定を送ります。"]
# Typed after i-mode is chosen: far more than the 500 bytes allow.
LONG_TEXT = "さしすせそたちつてと" * 25
# At 499 bytes a double-byte character is refused but a one-byte one still fits.
TAIL_TEXT = "XYZあいう"
BYTE_LIMIT = 500
CAPTION_FIRST = "Korinto - 文字数制限なし"
CAPTION_IMODE = "Korinto for i-mode(500Bytesまで)"


class Failure(Exception):
    pass


class OutOfTime(Exception):
    pass


def cp932_count(text):
    """Bytes in code page 932 with CR LF pairs left out, as the counter shows them."""
    return len(text.replace("\r\n", "").encode("cp932"))


def typed_under_limit(body, typed):
    """The body after typing each character of typed into it with the limit in force."""
    for ch in typed:
        extra = 1 if len(ch.encode("cp932")) == 2 else 0
        if cp932_count(body) + extra < BYTE_LIMIT:
            body += ch
    return body


# ---------------------------------------------------------------- processes


def _die_with_parent():
    # A test runner that kills this script outright must not leave a display server behind.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Processes:
    """Every process the test starts, each in a process group of its own, stopped at the end."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        p = subprocess.Popen(args, start_new_session=True, preexec_fn=_die_with_parent, **kwargs)
        self.started.append(p)
        return p

    def stop(self, p):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(timeout=3)
            except subprocess.TimeoutExpired:
                pass
        # Whatever it started goes too.
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            p.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass

    def stop_all(self):
        for p in reversed(self.started):
            self.stop(p)


def wait_for(what, predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def read_line(stream, timeout, what):
    ready, _, _ = select.select([stream], [], [], timeout)
    if not ready:
        raise Failure("no answer from " + what)
    line = os.read(stream.fileno(), 1000).decode().strip()
    if not line:
        raise Failure(what + " ended before it answered")
    return line


# ---------------------------------------------------------------- the X display


class Display:
    def __init__(self, processes, workdir):
        self.processes = processes
        self.workdir = workdir
        self.name = None
        self.bus = None

    def start(self):
        reader, writer = os.pipe()
        server = self.processes.start(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(writer,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.workdir, "xvfb.log"), "wb"))
        os.close(writer)
        with os.fdopen(reader) as numbers:
            self.name = ":" + read_line(numbers, 15, "Xvfb")
        if server.poll() is not None:
            raise Failure("Xvfb ended at once")
        # openbox's own defaults plus the one binding the test uses, whatever the host holds.
        rc = os.path.join(self.workdir, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write('<?xml version="1.0"?>\n'
                    '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                    '  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n'
                    '  <keyboard><keybind key="A-F4"><action name="Close"/></keybind>'
                    '</keyboard>\n'
                    '</openbox_config>\n')
        self.processes.start(["openbox", "--config-file", rc], env=self.env(),
                             stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.workdir, "openbox.log"), "wb"))
        wait_for("openbox to manage the display",
                 lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
                     ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False), 15)

    def put_on_keyboard(self, characters):
        """Gives every character a key of its own, so xdotool types them without remapping.

        xdotool types a character missing from the keyboard by binding a spare key to it and
        unbinding it again; a client that reads the changed keyboard late then gets nothing,
        and about one character in a few hundred is lost. A key for each character avoids it.
        """
        path = os.path.join(self.workdir, "keymap.xkb")
        self.run(["xkbcomp", "-xkb", self.name, path])
        with open(path) as f:
            keymap = f.read()
        start = keymap.index("xkb_symbols")
        keycodes = re.findall(r"^\s*<(\w+)>\s*=\s*(\d+);", keymap[:start], re.M)
        symbols = keymap[start:]
        held = set(re.findall(r"modifier_map\s+\w+\s*\{([^}]*)\}", symbols))
        held = set(re.findall(r"<(\w+)>", " ".join(held)))
        bound = set(re.findall(r"key\s+<(\w+)>", symbols))
        # Keys the test never presses: unbound ones, then the media and extra function keys.
        spare = [name for name, _ in keycodes if name not in bound]
        spare += [name for name, _ in keycodes if name in bound and name not in held
                  and re.fullmatch(r"I\d+|FK(1[3-9]|2\d)", name)]
        wanted = sorted({c for c in characters if not " " <= c <= "~"})
        if len(wanted) > len(spare):
            raise Failure("only %d spare keys for %d characters" % (len(spare), len(wanted)))
        keys = dict(zip(spare, wanted))
        for name in keys:
            symbols = re.sub(r"key\s+<%s>\s*\{.*?\};" % name, "", symbols, flags=re.S)
        header = symbols.index("{") + 1
        added = "".join("\n    key <%s> { [ U%04X ] };" % (name, ord(c))
                        for name, c in keys.items())
        with open(path, "w") as f:
            f.write(keymap[:start] + symbols[:header] + added + symbols[header:])
        self.run(["xkbcomp", "-w", "0", path, self.name])

    def env(self):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.name,
               "HOME": self.workdir, "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def start_session_bus(self):
        """A session bus of the test's own, over which the accessibility bus is started."""
        reader, writer = os.pipe()
        self.processes.start(["dbus-daemon", "--session", "--nofork",
                              "--print-address=%d" % writer], pass_fds=(writer,),
                             env=self.env(), stdout=subprocess.DEVNULL)
        os.close(writer)
        with os.fdopen(reader) as address:
            self.bus = read_line(address, 15, "dbus-daemon")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus

    def run(self, args, check=True, timeout=10):
        try:
            done = subprocess.run(args, env=self.env(), capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not finish" % " ".join(args))
        if check and done.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
        return done.stdout.decode("utf-8", errors="replace")

    # Windows -------------------------------------------------------------

    def windows(self):
        """The program's mapped windows: (id, title, is a popup)."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--class", "^korinto$"],
                       check=False)
        found = []
        for wid in out.split():
            info = self.run(["xwininfo", "-id", wid], check=False)
            if "IsViewable" not in info:
                continue
            found.append((wid, self.title(wid), "Override Redirect State: yes" in info))
        return found

    def title(self, wid):
        # _NET_WM_NAME(UTF8_STRING) = "title"
        line = self.run(["xprop", "-id", wid, "_NET_WM_NAME"], check=False).strip()
        m = re.match(r'^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$', line)
        return m.group(1).replace('\\"', '"').replace("\\\\", "\\") if m else None

    def window_titled(self, title):
        for wid, t, popup in self.windows():
            if t == title and not popup:
                return wid
        return None

    def outer_geometry(self, wid):
        """Left, top, width and height of the window with its frame, in pixels."""
        info = self.run(["xwininfo", "-id", wid])
        number = lambda label: int(re.search(r"^\s*%s:\s*(-?\d+)" % label, info, re.M)[1])
        extents = wait_for("the window manager's frame", lambda: re.search(
            r"= (\d+), (\d+), (\d+), (\d+)",
            self.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check=False)), 5)
        left, right, top, bottom = (int(n) for n in extents.groups())
        return (number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top,
                number("Width") + left + right, number("Height") + top + bottom)

    def active_title(self):
        wid = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return self.title(wid) if wid else None

    def expect_active(self, title, timeout=10):
        """Waits until the window of that title has the keyboard, so no key lands elsewhere."""
        wait_for("the window %r to be active (active: %r)" % (title, self.active_title()),
                 lambda: self.active_title() == title, timeout)

    # Input ---------------------------------------------------------------

    def type(self, text):
        # xdotool reports in its debug output every key it had to bind on the fly.
        env = dict(self.env(), DEBUG="1")
        try:
            done = subprocess.run(["xdotool", "type", "--delay", "25", text], env=env,
                                  capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool type did not finish")
        if done.returncode != 0:
            raise Failure("xdotool type failed: " + done.stderr.decode(errors="replace"))
        if b"Mapping sym" in done.stdout + done.stderr:
            raise Failure("typing %r needed a key the keyboard lacks" % text)

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys))

    def open_menu_item(self, main_title, downs, dialog_title):
        """Clicks メニュー in the menu bar, then picks an item with the arrow keys."""
        for attempt in range(3):
            main = self.window_titled(main_title)
            if not main:
                raise Failure("no window %r to open the menu of" % main_title)
            # Qt opens the menu only for a pointer that arrived there: come from elsewhere.
            self.run(["xdotool", "mousemove", "0", "0"])
            time.sleep(0.1)
            self.run(["xdotool", "mousemove", "--window", main, "25", "10"])
            time.sleep(0.2)
            self.run(["xdotool", "click", "1"])
            try:
                wait_for("the drop-down of メニュー",
                         lambda: any(popup for _, _, popup in self.windows()), 3)
            except Failure:
                self.key("Escape")  # in case it opened unseen; the main window ignores it
                continue
            self.key(*(["Down"] * downs), "Return")
            self.expect_active(dialog_title)
            return
        raise Failure("the menu メニュー did not open on a click")

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=False, timeout=20)


# ---------------------------------------------------------------- the program


class Program:
    def __init__(self, processes, display, folder):
        self.processes = processes
        self.display = display
        self.folder = folder
        self.process = None
        self.log = os.path.join(display.workdir, "program-stderr.log")

    def start(self, caption, extra_env=None):
        runtime = os.path.join(self.display.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(self.display.env(), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.update(extra_env or {})
        # A sanitizer build's settings (its suppressions) reach the program too.
        env.update({k: v for k, v in os.environ.items()
                    if k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")})
        self.process = self.processes.start([os.path.join(self.folder, "korinto")],
                                            cwd=self.folder, env=env,
                                            stdout=subprocess.DEVNULL,
                                            stderr=open(self.log, "ab"))
        try:
            wait_for("the main window", lambda: self.display.window_titled(caption), 20)
        except Failure as e:
            shown = [title for _, title, popup in self.display.windows() if not popup]
            raise Failure("%s %r; the program shows %r" % (e, caption, shown))
        self.display.expect_active(caption)
        # Let the event loop take the window's first focus and paint before the first key.
        time.sleep(0.3)

    def wait_ended(self, timeout=15):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")
        if code != 0:
            raise Failure("the program ended with exit code %d" % code)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()


# ---------------------------------------------------------------- the accessibility bus


class Accessibility:
    """The program as a screen reader sees it over AT-SPI, and the events it sends."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib
        self.events = []
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register("object:text-changed")

    def _heard(self, event):
        try:
            name = event.source.get_name()
        except Exception:
            name = None
        self.events.append((event.type, name))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        context = self.GLib.MainContext.default()
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.02)

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app and (app.get_name() or "").lower() == "korinto":
                return app
        return None

    def descendants(self, node, depth=0):
        if node is None or depth > 12:
            return
        yield node
        for i in range(node.get_child_count()):
            yield from self.descendants(node.get_child_at_index(i), depth + 1)

    def find(self, predicate, timeout=10):
        def look():
            for node in self.descendants(self.application()):
                try:
                    if predicate(node):
                        return node
                except Exception:
                    pass
            return None
        return wait_for("an accessible object", look, timeout, interval=0.1)

    def named(self, name, timeout=10):
        return self.find(lambda n: n.get_name() == name, timeout)

    def focused(self, timeout=5):
        focused = self.Atspi.StateType.FOCUSED
        return self.find(lambda n: n.get_state_set().contains(focused), timeout)

    def text_of(self, node):
        text = node.get_text_iface()
        return text.get_text(0, text.get_character_count()) if text else None

    def is_checked(self, node):
        return node.get_state_set().contains(self.Atspi.StateType.CHECKED)

    def role(self, node):
        return node.get_role_name()


# ---------------------------------------------------------------- checks


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append("%s:\n    got      %r\n    expected %r" % (what, actual, expected))

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)

    def report(self, error, started):
        """Prints the run's time, the error that ended it and every failed check; the exit code."""
        print("took %.1f s" % (time.monotonic() - started))
        if error:
            print("FAIL: " + error)
        for failure in self.failures:
            print("FAIL: " + failure)
        return 1 if error or self.failures else 0


def expected_ini(port, placement):
    # The outer placement in twips, 15 to the pixel.
    left, top, width, height = (str(n * 15) for n in placement)
    values = [
        ("[WindowState]", "0"), ("[Top]", top), ("[Left]", left),
        ("[Height]", height), ("[Width]", width), ("[Terminal]", "i-mode"),
        ("[intMaxString]", "250"), ("[Enter]", "False"),
        ("[SMTP Server]", "%s:%d" % (SERVER_HOST, port)), ("[Mail Address]", OWN_ADDRESS),
        ("[Name]", OWN_NAME), ("[Mail Subject]", SUBJECT), ("[Log Output]", "True"),
        ("[Log Date]", "1"), ("[Log Address]", "1"), ("[Log Subject]", "1"),
        ("[Log Message]", "1"),
    ]
    lines = ["Korinto ver 3.1", ""]
    for key, value in values:
        lines += [key, value]
    return lines


def check_ini(checks, raw, port, placement):
    text = raw.decode("cp932")
    checks.true("korinto.ini ends with CR LF and has no bare line break",
                text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""))
    lines = text.split("\r\n")[:-1]
    checks.equal("korinto.ini line count", len(lines), 36)
    for number, (got, want) in enumerate(zip(lines, expected_ini(port, placement)), 1):
        checks.equal("korinto.ini line %d" % number, got, want)


def check_log(checks, raw, body):
    text = raw.decode("cp932")
    separator = "@@" + "-" * 75 + "@@"
    m = re.fullmatch(r"Date   : ([^\r\n]+)\r\n(.*)", text, re.S)
    checks.true("mail.log starts with a date line: %r" % text[:40], m and re.search(r"\d", m[1]))
    rest = m[2] if m else text
    checks.equal("mail.log after the date line", rest,
                 "To     : %s\r\nSubject: %s\r\nMessage: \r\n%s\r\n\r\n%s\r\n\r\n"
                 % (RECIPIENT, SUBJECT, body, separator))


def check_message(checks, peer_script, sink_dir, port, body):
    with open(os.path.join(sink_dir, "1.json")) as f:
        envelope = json.load(f)
    checks.equal("envelope recipients", envelope["to"], [RECIPIENT])
    checks.equal("envelope sender", envelope["from"], OWN_ADDRESS)
    done = subprocess.run(["/usr/bin/python3", peer_script, "read",
                           os.path.join(sink_dir, "1.eml")], capture_output=True, timeout=20)
    if done.returncode != 0:
        checks.failures.append("the received message does not parse: " + done.stderr.decode())
        return
    got = json.loads(done.stdout)
    with open(os.path.join(sink_dir, "1.eml"), "rb") as f:
        head = f.read().split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")
    to = re.search(r"^To: *(.*)$", head, re.M | re.I)
    checks.equal("To header", to[1].strip() if to else None, RECIPIENT)
    checks.equal("Subject", got["subject"], SUBJECT)
    checks.equal("From display name", got["from_name"], OWN_NAME)
    checks.equal("From address", got["from_address"], OWN_ADDRESS)
    # The last line of a message always ends in a line break on the wire.
    checks.equal("body", got["body"], body.replace("\r\n", "\n") + "\n")
    checks.true("no bare CR or LF in the message", not got["bare_line_break"])


# ---------------------------------------------------------------- the session


def session(args, processes, display, checks):
    workdir = display.workdir
    display.start()
    display.start_session_bus()
    a11y = Accessibility()
    display.put_on_keyboard(SUBJECT + OWN_NAME + "".join(BODY_LINES) + LONG_TEXT + TAIL_TEXT)

    peer_dir = os.path.join(workdir, "received")
    os.mkdir(peer_dir)
    peer = processes.start(["/usr/bin/python3", args.peer, "sink", peer_dir],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           env=dict(os.environ, KORINTO_PEER_LIFETIME=str(WHOLE_TEST_SECONDS)))
    port = int(read_line(peer.stdout, 15, "the SMTP peer"))

    folder = os.path.join(workdir, "korinto")
    os.mkdir(folder)
    shutil.copy2(args.exe, os.path.join(folder, "korinto"))
    shutil.copy2(args.help_file, os.path.join(folder, "korinto.txt"))
    program = Program(processes, display, folder)

    # First run: write, choose, send, close.
    program.start(CAPTION_FIRST)
    # At design size the window must still keep the minimum outer size of 6390 x 2360 twips.
    _, _, width, height = display.outer_geometry(display.window_titled(CAPTION_FIRST))
    checks.true("the main window opened %d x %d px outside, below the minimum outer size of "
                "426 x 158 px (6390 x 2360 twips)" % (width, height),
                width >= 426 and height >= 158)
    display.key("Tab")  # the focus starts in the body; the recipient box comes next
    display.type(RECIPIENT)
    display.key("Tab")
    display.type(SUBJECT)
    display.key("shift+Tab", "shift+Tab")
    display.type(BODY_LINES[0])
    display.key("Return")
    display.type(BODY_LINES[1])
    body = "\r\n".join(BODY_LINES)

    # A screen reader reads the counter's figure under its name and hears it change; the main
    # window is a frame, not a dialog.
    counter = a11y.named("現在のバイト数")
    wait_for("the counter's figure on the accessibility bus",
             lambda: a11y.text_of(counter) == str(cp932_count(body)), 5)
    a11y.pump(1.0)
    checks.true("the counter sent no text change event: %r" % a11y.events[-6:],
                any(t.startswith("object:text-changed") and n == "現在のバイト数"
                    for t, n in a11y.events))
    checks.equal("the main window's role", a11y.role(a11y.named(CAPTION_FIRST)), "frame")

    display.open_menu_item(CAPTION_FIRST, 1, "Korinto - 環境設定")
    # i-mode is two below しない; then the line-break group, OK, キャンセル, and the log group at
    # its selected 残さない, from which Left selects 残す.
    display.key("Down", "Down")
    display.key("Tab", "Tab", "Tab", "Tab", "Left")
    display.key("Tab", "space", "Tab", "space", "Tab", "space", "Tab", "space")
    display.key("Return")
    display.expect_active(CAPTION_IMODE)

    display.type(LONG_TEXT)
    display.type(TAIL_TEXT)
    body = typed_under_limit(typed_under_limit(body, LONG_TEXT), TAIL_TEXT)
    if cp932_count(body) != BYTE_LIMIT or not body.endswith("X"):
        raise Failure("the test's own text does not reach the limit as planned")

    display.open_menu_item(CAPTION_IMODE, 2, "Korinto - メールの設定")
    display.type("%s:%d" % (SERVER_HOST, port))
    display.key("Tab")
    display.type(OWN_ADDRESS)
    display.key("Tab")
    display.type(OWN_NAME)
    display.key("Return")
    display.expect_active(CAPTION_IMODE)

    display.key("Tab", "Tab", "Tab", "space")  # body, recipient, subject, 送信
    sending = "Korinto - 送信"
    seen = {"window": False}

    def arrived():
        if display.window_titled(sending):
            seen["window"] = True
        return os.path.exists(os.path.join(peer_dir, "1.eml"))

    wait_for("the message to arrive", arrived, 30)
    wait_for("the send window to close", lambda: not display.window_titled(sending), 10)
    checks.true("the send window %r was shown" % sending, seen["window"])

    display.expect_active(CAPTION_IMODE)
    placement = display.outer_geometry(display.window_titled(CAPTION_IMODE))
    display.key("alt+F4")
    program.wait_ended()

    check_message(checks, args.peer, peer_dir, port, body)
    ini = program.read("korinto.ini")
    check_ini(checks, ini, port, placement)
    dat = program.read("korinto.dat")
    checks.equal("korinto.dat", dat, (body + "\r\n").encode("cp932"))
    checks.equal("korinto.dat bytes without its line breaks",
                 len(dat.replace(b"\r\n", b"")), BYTE_LIMIT)
    check_log(checks, program.read("mail.log"), body)
    checks.equal("files in the program's folder", sorted(os.listdir(folder)),
                 ["korinto", "korinto.dat", "korinto.ini", "korinto.txt", "mail.log"])

    # Second run: what the program restored, and the desktop's launcher with an editor of the
    # test's own for text files.
    editor_output = os.path.join(workdir, "editor-received")
    program.start(CAPTION_IMODE, stub_editor(workdir, editor_output))

    # F10 opens the menu; each option group is entered at its selected option (i-mode, the
    # line breaks' しない, 残す); Enter presses the focused キャンセル.
    display.key("F10", "Down", "Return")
    display.expect_active("Korinto - 環境設定")
    expect_focus(a11y, checks, "i-mode (250文字)", "the dialog opens")
    display.key("Tab")
    expect_focus(a11y, checks, "しない", "Tab into the line-break group")
    display.key("Tab", "Tab", "Tab")
    expect_focus(a11y, checks, "残す", "Tab into the log group")
    display.key("shift+Tab", "Return")
    display.expect_active(CAPTION_IMODE)

    # ログの表示 opens a UTF-8 copy of the log in the desktop's editor.
    display.key("F10", "Down", "Down", "Down", "Down", "Return")
    try:
        wait_for("the editor to be given the log", lambda: os.path.exists(editor_output), 15)
        with open(editor_output, "rb") as f:
            checks.equal("the log as the editor reads it", f.read(),
                         program.read("mail.log").decode("cp932").replace("\r\n", "\n")
                         .encode("utf-8"))
    except Failure as e:
        checks.failures.append(str(e))
    display.expect_active(CAPTION_IMODE)
    display.key("Tab", "Tab", "Tab", "Tab", "space")  # body, recipient, subject, 送信, コピー
    # The clipboard carries the desktop's line feeds.
    copied = body.replace("\r\n", "\n")
    checks.equal("the body copied from the second run", clipboard(display, "", 10), copied)
    display.key("shift+Tab", "shift+Tab", "ctrl+a", "ctrl+c")  # 送信, then the subject
    checks.equal("the subject in the second run", clipboard(display, copied, 10), SUBJECT)
    display.expect_active(CAPTION_IMODE)
    display.key("alt+F4")
    program.wait_ended()
    checks.equal("korinto.dat after the second run", program.read("korinto.dat"), dat)
    second = program.read("korinto.ini").decode("cp932").split("\r\n")
    checks.equal("korinto.ini lines after the second run", len(second), len(ini.split(b"\r\n")))
    for number, (got, want) in enumerate(zip(second, ini.decode("cp932").split("\r\n")), 1):
        checks.equal("korinto.ini line %d after a second run that changed nothing" % number,
                     got, want)

    # Third run, on a desktop that has no launcher: ヘルプ says so.
    no_tools = os.path.join(workdir, "no-tools")
    os.mkdir(no_tools)
    program.start(CAPTION_IMODE, {"PATH": no_tools})
    display.key("F10", "Right", "Return")  # the help menu opens at its first entry
    try:
        display.expect_active("Korinto")
        a11y.find(lambda n: "開くプログラムが見つかりません" in (n.get_name() or ""), 5)
        display.key("Return")
    except Failure as e:
        checks.failures.append("no message without a launcher: " + str(e))
    display.expect_active(CAPTION_IMODE)
    display.key("alt+F4")
    program.wait_ended()
    peer.stdin.close()
    checks.equal("messages received", sorted(os.listdir(peer_dir)), ["1.eml", "1.json"])


def stub_editor(workdir, output):
    """The environment in which the desktop's text editor is a script that copies what it gets."""
    script = os.path.join(workdir, "stub-editor.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\ncat "$1" > "%s.part" && mv "%s.part" "%s"\n' % (output, output, output))
    os.chmod(script, 0o700)
    config = os.path.join(workdir, "config")
    applications = os.path.join(workdir, "data", "applications")
    os.makedirs(config, exist_ok=True)
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "stub-editor.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Stub editor\nExec=%s %%f\n"
                "MimeType=text/plain;\n" % script)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/plain=stub-editor.desktop\n"
                "text/x-log=stub-editor.desktop\n")
    return {"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": os.path.join(workdir, "data")}


def expect_focus(a11y, checks, name, what):
    """The focus is on the option of that name, and it is the selected one."""
    focused = a11y.Atspi.StateType.FOCUSED
    try:
        node = a11y.find(lambda n: n.get_state_set().contains(focused) and n.get_name() == name,
                         5)
    except Failure:
        try:
            now = a11y.focused(1).get_name()
        except Failure:
            now = None
        checks.failures.append("%s: the focus is on %r, not on %r" % (what, now, name))
        return
    checks.true("%s: the focused %r is not the selected option" % (what, name),
                a11y.is_checked(node))


def clipboard(display, previous, timeout):
    """The clipboard's text once it differs from previous."""
    def read():
        text = display.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                           check=False, timeout=5)
        return text if text and text != previous else None
    try:
        return wait_for("the clipboard to change", read, timeout, interval=0.2)
    except Failure:
        return previous


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--help-file", required=True)
    parser.add_argument("--peer", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "dbus-daemon")
               if not shutil.which(tool)]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP
    needed = [tool for tool in ("xprop", "xwininfo", "xclip", "import") if not shutil.which(tool)]
    if needed:
        print("FAIL: the test needs " + ", ".join(needed))
        return 1

    def out_of_time(signum, frame):
        raise OutOfTime("signal %d" % signum)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(WHOLE_TEST_SECONDS)

    started = time.monotonic()
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="korinto-gui-")
    checks = Checks()
    display = Display(processes, workdir)
    error = None
    try:
        try:
            session(args, processes, display, checks)
        except (Failure, OutOfTime) as e:
            error = str(e) or type(e).__name__
        if (error or checks.failures) and display.name:
            shot = os.path.join(os.path.abspath(args.out), "user_session_failure.png")
            display.screenshot(shot)
            print("screenshot of the display: " + shot)
            log = os.path.join(workdir, "program-stderr.log")
            if os.path.exists(log):
                print("program's error output:\n" + open(log, errors="replace").read())
    finally:
        signal.alarm(0)
        processes.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)

    return checks.report(error, started)


if __name__ == "__main__":
    sys.exit(main())
