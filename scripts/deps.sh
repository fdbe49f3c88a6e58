#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, when they are missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
          libqcustomplot-dev libqcustomplot2.1-qt6 qcoro-qt6-dev
          libgtest-dev libbenchmark-dev fonts-dejavu-core
          clang libclang-rt-14-dev
          ser2net        # the network serial server the link tests put in front of the simulator
          dpkg-dev file  # the Debian package: dpkg-shlibdeps, and file to find the programs in it
          locales        # locale sources: a test writes recorder files under a German (comma) locale
          # the accessibility test: an X server, a D-Bus session with the accessibility bus, its Python client
          xvfb dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # Another installation (an unattended upgrade, a second terminal) may hold the package locks: wait for
  # them up to ten minutes instead of failing at once. apt-get install waits by itself with the option;
  # apt-get update (apt 2.6) gives up at once on the package lists' lock, so it is tried again.
  lock=(-o DPkg::Lock::Timeout=600)
  for ((waited = 0; ; waited += 5)); do
    if out=$("${sudo_cmd[@]}" apt-get "${lock[@]}" update -qq 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out"
      break
    fi
    if ! grep -q 'Could not get lock' <<<"$out" || ((waited >= 600)); then
      printf '%s\n' "$out" >&2
      exit 1
    fi
    ((waited > 0)) || echo "Another package installation holds the package lists; waiting for it (10 minutes at most)."
    sleep 5
  done
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
