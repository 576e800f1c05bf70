# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT

# What a Linux desktop expects besides the programs: manual pages, AppStream metainfo, the
# licence; and a Debian package of the whole installation ("cpack -G DEB" in the build folder).

include(GNUInstallDirs)

# Manual pages go in compressed, as Debian requires; gzip -n keeps the package reproducible.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ziruda_man_pages)
foreach(page ziruda.1 ziruda-reg.1)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/man/${page} > ${compressed}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}
        COMMENT "Compressing the manual page ${page}"
        VERBATIM)
    list(APPEND ziruda_man_pages ${compressed})
endforeach()
add_custom_target(ziruda_man ALL DEPENDS ${ziruda_man_pages})

install(FILES ${ziruda_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The screenshots are the repository's own images (docs/*.png, the ones the README shows); a
# packager points this at the raw files of the release's tag, ending in a slash.
set(ZIRUDA_SCREENSHOT_BASE "https://www.example.org/ziruda/raw/v${PROJECT_VERSION}/"
    CACHE STRING "Address under which the repository's docs/ folder can be fetched")
configure_file(app/ziruda.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${ZIRUDA_APPSTREAM_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZIRUDA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The package's change log: one entry for the release it carries, dated by the release.
set(ziruda_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog CONTENT
     "ziruda (${PROJECT_VERSION}) unstable; urgency=low

  * Release ${PROJECT_VERSION}.

 -- The Ziruda developers <ziruda@example.org>  Fri, 03 Dec 1999 12:00:00 +0000
")
add_custom_command(
    OUTPUT ${ziruda_changelog}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${ziruda_changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
add_custom_target(ziruda_changelog ALL DEPENDS ${ziruda_changelog})
install(FILES ${ziruda_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: everything above under /usr, its library dependencies computed from the
# programs by dpkg-shlibdeps, the binaries stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ziruda)
set(CPACK_PACKAGE_VENDOR "The Ziruda developers")
set(CPACK_PACKAGE_CONTACT "The Ziruda developers <ziruda@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "junk-file cleaner with a Russian desktop interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Searches the checked drives for files whose names match a list of junk masks\n"
    "(*.bak, *.tmp and the like), lists the hits in a running report and deletes\n"
    "them, optionally asking before each deletion; empties the temporary folder.\n"
    "Every deletion is permanent, so the cleaner never follows a symbolic link,\n"
    "never leaves the file system it cleans and refuses to delete files that are\n"
    "in use or belong to another user. It can run unattended at every logon.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/ziruda")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (context menus, standard buttons) in Russian; dpkg-shlibdeps adds the
# libraries to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The report needs a monospaced face with the metrics it was laid out for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
