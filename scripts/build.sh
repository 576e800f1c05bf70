#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Configures the project into build/ (Release with debug info) and builds the targets named on
# the command line, or every target when none is named.
#
#   scripts/build.sh [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$top/build" -j"$(nproc)" "${targets[@]}"
