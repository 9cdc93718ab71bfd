# kov_add_man_page(<program-target> <description>)
# Generates <program>.1 from the program's --help and --version with help2man
# at build time and installs it into share/man/man1. Without help2man the
# pages are skipped with a note.
find_program(KOV_HELP2MAN help2man)
if(NOT KOV_HELP2MAN)
    message(STATUS "help2man not found: man pages skipped (tools/install-deps.sh test installs it)")
endif()

function(kov_add_man_page program description)
    add_dependencies(programs ${program})
    if(NOT KOV_HELP2MAN)
        return()
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${KOV_HELP2MAN} --no-info --section=1 --name=${description}
                               --output=${page} $<TARGET_FILE:${program}>
                       DEPENDS ${program}
                       COMMENT "Generating the man page of ${program}"
                       VERBATIM)
    add_custom_target(${program}_man ALL DEPENDS ${page})
    add_dependencies(programs ${program}_man)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
