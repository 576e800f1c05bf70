#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Configures and builds the project into build/ (Release with debug info).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)"
