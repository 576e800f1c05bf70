#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program alone (no tests, no tools), and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/build.sh" ziruda
exec "$top/build/app/ziruda" "$@"
