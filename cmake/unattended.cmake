# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Unattended runs: the systemd user units that run the batch cleaning daily.

# The units go where the user's service manager looks for them under every usual prefix:
# /usr/local/share/systemd/user, /usr/share/systemd/user and ~/.local/share/systemd/user
# (lib/systemd/user would be missed under ~/.local). Installing does not enable them.
include(GNUInstallDirs)
set(ZIRUDA_UNITDIR "${CMAKE_INSTALL_DATADIR}/systemd/user" CACHE STRING
    "Where the systemd user units are installed, relative to the prefix or absolute")
if(TARGET ziruda)
    install(CODE "
        set(ZIRUDA_UNITS_SOURCE \"${CMAKE_SOURCE_DIR}/app\")
        set(ZIRUDA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
        set(ZIRUDA_UNITDIR \"${ZIRUDA_UNITDIR}\")
        include(\"${CMAKE_SOURCE_DIR}/cmake/install-units.cmake\")
    " COMPONENT systemd-units)
endif()
