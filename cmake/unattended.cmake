# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Unattended runs: the version that "--version" prints, the systemd user units that run the
# batch cleaning daily, and the tests that run the real program.

target_compile_definitions(ziruda_flags INTERFACE ZIRUDA_VERSION="${PROJECT_VERSION}")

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

foreach(test_target test_gui_headless test_systemd_units)
    if(TARGET ${test_target} AND TARGET ziruda)
        target_compile_definitions(${test_target} PRIVATE ZIRUDA_BINARY="$<TARGET_FILE:ziruda>")
        add_dependencies(${test_target} ziruda)
    endif()
endforeach()
if(TARGET test_systemd_units)
    target_compile_definitions(test_systemd_units PRIVATE
        ZIRUDA_CMAKE="${CMAKE_COMMAND}" ZIRUDA_BUILD_DIR="${CMAKE_BINARY_DIR}"
        ZIRUDA_UNITDIR="${ZIRUDA_UNITDIR}" ZIRUDA_BINDIR="${CMAKE_INSTALL_BINDIR}")
endif()
