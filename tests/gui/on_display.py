"""Runs one command on an X display of its own with a window manager (Xvfb and openbox).

  on_display.py COMMAND [ARGUMENT ...]

The command runs with the test's environment and Qt's X11 platform; its exit code is this
script's. Exits 77 when no X tools are there.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from user_session_test import Display, Failure, Processes  # noqa: E402

SKIP = 77


def main():
    missing = [tool for tool in ("Xvfb", "openbox", "xprop") if not shutil.which(tool)]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="korinto-display-")
    try:
        display = Display(processes, workdir)
        display.start()
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb")
        return subprocess.run(sys.argv[1:], env=env).returncode
    except Failure as e:
        print("FAIL: " + str(e))
        return 1
    finally:
        processes.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
