# kov_add_man_page(<program-target> <description>)
# Generates <program>.1 from the program's --help and --version with help2man
# at build time and installs it into share/man/man1. Without help2man the
# pages are skipped with a note; `make install` installs help2man first
# (tools/install-deps.sh install), so that the pages are always installed.
#
# help2man fills every paragraph of the help. The help's indented blocks
# (examples, a case file, a table of units) are lines as typed, so this file,
# run as a script, sets them as lines in help2man's page:
#   cmake -DPAGE_IN=<help2man's page> -DPAGE_OUT=<page> -P ManPage.cmake
# Each indented paragraph (.IP) is set without filling (.nf ... .fi), and a
# negative number help2man took for an option ("-1" in an example) is not
# set in bold.
if(CMAKE_SCRIPT_MODE_FILE)
    file(READ ${PAGE_IN} page)
    # .IP stands at the start of a line in help2man's output; the blocks
    # follow one another, so the match starts at .IP and not at a line end.
    string(REGEX REPLACE "\\.IP\n(([^.\n][^\n]*\n)+)" ".IP\n.nf\n\\1.fi\n" page "${page}")
    string(REGEX REPLACE "\\\\fB(\\\\-[0-9][^\\\\ ]*)\\\\fR" "\\1" page "${page}")
    file(WRITE ${PAGE_OUT} "${page}")
    return()
endif()

find_program(KOV_HELP2MAN help2man)
if(NOT KOV_HELP2MAN)
    message(STATUS "help2man not found: man pages skipped (tools/install-deps.sh install installs it)")
endif()

function(kov_add_man_page program description)
    add_dependencies(programs ${program})
    if(NOT KOV_HELP2MAN)
        return()
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${KOV_HELP2MAN} --no-info --section=1 --name=${description}
                               --output=${page}.help2man $<TARGET_FILE:${program}>
                       COMMAND ${CMAKE_COMMAND} -DPAGE_IN=${page}.help2man -DPAGE_OUT=${page}
                               -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                       DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                       COMMENT "Generating the man page of ${program}"
                       VERBATIM)
    add_custom_target(${program}_man ALL DEPENDS ${page})
    add_dependencies(programs ${program}_man)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
