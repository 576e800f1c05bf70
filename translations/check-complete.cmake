# SPDX-FileCopyrightText: The Ziruda developers
# SPDX-License-Identifier: MIT
# Fails when a translation lacks a text of the sources: lupdate runs over the sources into a
# copy of the .ts file, and every message of the copy must be translated.
# cmake -DLUPDATE=... -DSOURCE_DIR=... -DTS=... -DWORK=... -P check-complete.cmake
get_filename_component(name ${TS} NAME)
file(MAKE_DIRECTORY ${WORK})
configure_file(${TS} ${WORK}/${name} COPYONLY)
execute_process(
    COMMAND ${LUPDATE} -silent -locations none -no-obsolete
            platform core engine gui app -ts ${WORK}/${name}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status})")
endif()
file(READ ${WORK}/${name} updated)
file(READ ${TS} kept)
string(FIND "${updated}" "type=\"unfinished\"" unfinished)
if(NOT unfinished EQUAL -1)
    message(FATAL_ERROR "${name} lacks translations: run the ziruda_lupdate target and translate "
                        "the messages marked unfinished")
endif()
if(NOT updated STREQUAL kept)
    message(FATAL_ERROR "${name} is not up to date with the sources: run the ziruda_lupdate target")
endif()
