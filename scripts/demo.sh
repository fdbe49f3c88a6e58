#!/usr/bin/env bash
# Builds the tool and starts it against the bundled sensor simulator on a pseudo-terminal, mapped to port 1.
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && extra=(xvfb x11-apps)
bash scripts/deps.sh "${extra[@]}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-release -j "$(nproc)"

# The tool runs as a portable copy in a temporary folder with a settings file of its own, so that
# build-release/QZ-Vador.ini, the one for a real sensor, stays as it is. The folder goes when the demo ends.
run=$(mktemp -d /tmp/korva-demo.XXXXXX)
sim=""
xvfb=""
trap '[ -z "$sim" ] || kill "$sim" 2>/dev/null; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$run"' EXIT
link=$run/ttyKORVA
build-release/sim/korva-sensor-sim --link "$link" --firmware-version 315 --log "$run/sim.log" "$@" > "$run/sim.out" &
sim=$!
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

prog=$run/program
mkdir "$prog"
cp build-release/korva-qz-vador build-release/korva-logo.png build-release/korva-qz-vador.png \
   build-release/QZ-Vador.portable "$prog/"
# Port 1 names the simulator's device; the other settings (window, [PORTS]) come from the build's file.
ini=build-release/QZ-Vador.ini
[ -e "$ini" ] || ini=/dev/null
awk -v dev="$link" '
  BEGIN { inports = 0; done = 0 }
  /^\[/ { if (inports && !done) { printf "COM1 = %s\r\n", dev; done = 1 }
          inports = (toupper($0) ~ /^\[PORTS\]/) }
  inports && toupper($0) ~ /^[ \t]*COM1[ \t]*=/ { if (!done) { printf "COM1 = %s\r\n", dev; done = 1 }; next }
  { print }
  END { if (!done) { if (!inports) printf "[PORTS]\r\n"; printf "COM1 = %s\r\n", dev } }
' "$ini" > "$prog/QZ-Vador.ini"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:77
  echo "No display found: the tool runs on the virtual display :77 (xwd -root -display :77 shows it)."
fi
echo "Simulator on $link. Close the main window to end the demo."
"$prog/korva-qz-vador"
