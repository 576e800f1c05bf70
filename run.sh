#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/build.sh"
exec "$top/build/app/ziruda" "$@"
