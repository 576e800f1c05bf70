#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the program and the tests need, and only those that
# are missing: a machine that has them all is left alone and needs no network.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-svg-dev libjpeg-dev libsqlite3-dev libmount-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    xvfb xauth x11-utils imagemagick
    # a window manager and a pointer for the tests of stacking and focus
    openbox xdotool
    # the toolkit's own Russian texts, and the tools that build the translations
    qt6-translations-l10n qt6-l10n-tools
    # validators of the desktop entry, the metainfo, the manual pages and the Debian package
    appstream desktop-file-utils man-db lintian file
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    # Another installation running holds the package manager's lock: wait for it (up to ten
    # minutes) rather than fail at once.
    wait_for_lock=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get "${wait_for_lock[@]}" update
    $sudo apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi
