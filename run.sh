#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/build.sh"
# Until the main window lands, start with the settings as the registry tool shows them.
exec "$top/build/tools/ziruda-reg" query 'HKCU\Software\VORK-Soft\Ziruda' /s "$@"
