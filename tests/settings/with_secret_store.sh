#!/bin/sh
# Runs a test command with a GNOME Keyring of its own, unlocked, on a private session bus; the
# keyring's files live in a temporary folder that goes with it.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KORINTO_TEST_SECRET_STORE=keyring
exec dbus-run-session -- sh -c '
  printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # The daemon goes on starting after the command returns; a test that asked meanwhile would have
  # the bus start a second, locked one in its place.
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the test keyring did not come up" >&2; exit 1; }
    sleep 0.1
  done
  exec "$@"' sh "$@"
