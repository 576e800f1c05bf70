#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds every target (tests, tools, benchmarks), and runs every test
# under ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/build.sh"
cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
