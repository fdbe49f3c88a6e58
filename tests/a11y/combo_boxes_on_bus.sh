#!/usr/bin/env bash
# The tool in a real X session (Xvfb) with the accessibility bus of a D-Bus session of its own, identified
# against the simulator; a screen reader's view of its selectors is read from the bus and checked.
# Usage: combo_boxes_on_bus.sh TOOL SIMULATOR
set -euo pipefail
tool=$1
simulator=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${KORVA_A11Y_SESSION:-}" ]; then
  export KORVA_A11Y_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
run=$(mktemp -d /tmp/korva-a11y.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

exec 3>"$run/display"
Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$run/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

"$simulator" --link "$run/tty" --firmware-version 315 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$run/tty" ] && break; sleep 0.05; done
mkdir "$run/program"
cp "$tool" "$run/program/"
touch "$run/program/QZ-Vador.portable"
printf '[PORTS]\r\nCOM1 = %s\r\n' "$run/tty" >"$run/program/QZ-Vador.ini"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$run/program/$(basename "$tool")" >"$run/tool.log" 2>&1 &
pids+=($!)
if ! /usr/bin/python3 "$here/combo_boxes_on_bus.py"; then
  echo "--- the tool's output:"
  cat "$run/tool.log"
  exit 1
fi
