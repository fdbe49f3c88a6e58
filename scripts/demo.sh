#!/usr/bin/env bash
# Builds the tool and starts it against the bundled sensor simulator on a pseudo-terminal, mapped to port 1.
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && extra=(xvfb x11-apps)
bash scripts/deps.sh "${extra[@]}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-release -j "$(nproc)"

run=$(mktemp -d /tmp/korva-demo.XXXXXX)
link=$run/ttyKORVA
build-release/sim/korva-sensor-sim --link "$link" --firmware-version 315 --log "$run/sim.log" "$@" > "$run/sim.out" &
sim=$!
trap 'kill $sim 2>/dev/null; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

# Port 1 of the tool's settings file names the simulator's device; other settings stay as they are.
ini=build-release/QZ-Vador.ini
touch "$ini"
awk -v dev="$link" '
  BEGIN { inports = 0; done = 0 }
  /^\[/ { if (inports && !done) { printf "COM1 = %s\r\n", dev; done = 1 }
          inports = (toupper($0) ~ /^\[PORTS\]/) }
  inports && toupper($0) ~ /^[ \t]*COM1[ \t]*=/ { if (!done) { printf "COM1 = %s\r\n", dev; done = 1 }; next }
  { print }
  END { if (!done) { if (!inports) printf "[PORTS]\r\n"; printf "COM1 = %s\r\n", dev } }
' "$ini" > "$run/ini" && cp "$run/ini" "$ini"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:77
  echo "No display found: the tool runs on the virtual display :77 (xwd -root -display :77 shows it)."
fi
echo "Simulator on $link (log: $run/sim.log). Close the main window to end the demo."
build-release/korva-qz-vador
