#!/usr/bin/env bash
# Takes the README's pictures: the tool against the simulator on a virtual display, in run mode and in video
# mode. Writes docs/run-mode.png and docs/video-mode.png. Needs a release build (bash scripts/demo.sh or
# scripts/test.sh makes one); the tool runs as a portable copy in a temporary folder, so the build's own
# settings file stays untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh xvfb x11-utils xdotool imagemagick
[ -x build-release/korva-qz-vador ] || {
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-release -j "$(nproc)" --target korva-qz-vador korva-sensor-sim
}
display=${KORVA_SHOT_DISPLAY:-:87}
run=$(mktemp -d /tmp/korva-shots.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$run"' EXIT

cp build-release/korva-qz-vador build-release/korva-logo.png build-release/QZ-Vador.portable "$run/"
build-release/sim/korva-sensor-sim --link "$run/ttyKORVA" --firmware-version 315 > "$run/sim.out" &
pids+=($!)
for _ in $(seq 50); do [ -e "$run/ttyKORVA" ] && break; sleep 0.1; done
printf '[PORTS]\r\nCOM1 = %s\r\n' "$run/ttyKORVA" > "$run/QZ-Vador.ini"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$run/korva-qz-vador" > "$run/tool.out" 2>&1 &
pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^KORVA-QZ-Vador$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the tool's window did not appear"; cat "$run/tool.out"; exit 1; }
sleep 2 # identification of the simulated sensor

# Buttons by their place in the window (780 x 548).
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
shot() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  echo "wrote $1"
}
click 44 474 # RUN
sleep 3
shot docs/run-mode.png
click 122 474 # STOP
sleep 1
click 200 474 # VIDEO
sleep 3
shot docs/video-mode.png
click 122 474 # STOP
sleep 1
