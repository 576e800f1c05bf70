# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Run at install time (see unattended.cmake): writes the systemd user units with the program's
# full installed path, which is known only then ("cmake --install --prefix" may choose another
# place than the configured one). Expects ZIRUDA_UNITS_SOURCE, ZIRUDA_BINDIR, ZIRUDA_UNITDIR.

if(IS_ABSOLUTE "${ZIRUDA_BINDIR}")
    set(program "${ZIRUDA_BINDIR}/ziruda")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${ZIRUDA_BINDIR}/ziruda")
endif()
# systemd's quoting: backslash and double quote escaped, "%" doubled for its specifiers.
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "\"" "\\\"" program "${program}")
string(REPLACE "%" "%%" program "${program}")
set(ZIRUDA_EXEC "\"${program}\"")

if(IS_ABSOLUTE "${ZIRUDA_UNITDIR}")
    set(units "$ENV{DESTDIR}${ZIRUDA_UNITDIR}")
else()
    set(units "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZIRUDA_UNITDIR}")
endif()
foreach(unit ziruda-clean.service ziruda-clean.timer)
    message(STATUS "Installing: ${units}/${unit}")
    configure_file("${ZIRUDA_UNITS_SOURCE}/${unit}.in" "${units}/${unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${units}/${unit}")
endforeach()
