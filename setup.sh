#!/usr/bin/env bash
# Sets up Vexlo on this machine and builds it into build/ (the programs and
# the program drive are build/bin/).
#
#   ./setup.sh           set up, build, and open a sample drawing in vexloadi
#   ./setup.sh test      set up, build, and run the whole test suite
#   ./setup.sh build     set up and build only
set -euo pipefail
cd "$(dirname "$0")"

# The Debian packages the build and the tests need.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libsdl2-dev libx11-dev libxtst6 zlib1g-dev console-data xvfb xauth clang libclang-rt-14-dev netpbm
          libncurses-dev libchafa-dev tmux libcairo2-dev poppler-utils libsqlite3-dev dpkg-dev
          shared-mime-info libglib2.0-bin desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  if [ "$(id -u)" = 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "setup: these Debian packages are needed; install them and run this again:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

case "${1:-run}" in
  run)
    exec build/bin/vexloadi build/bin/PLAN.DWG
    ;;
  test)
    # The window tests need an X display; Xvfb gives them one when there is none.
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs"
    fi
    exec ctest --test-dir build --output-on-failure -j"$jobs"
    ;;
  build)
    ;;
  *)
    echo "usage: ./setup.sh [run|test|build]" >&2
    exit 2
    ;;
esac
