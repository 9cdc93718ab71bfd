# cmake -DPTYRUN=... -DPROGRAM=... -DSCRIPT=... -DEXPECTED=... -DACTUAL=... -P RunPty.cmake
# Plays SCRIPT against PROGRAM on a pseudo-terminal through ptyrun, keeps what
# the screen showed in ACTUAL, and fails unless ptyrun and the program ended
# with status 0 and the screen equals EXPECTED byte for byte.
get_filename_component(actual_dir ${ACTUAL} DIRECTORY)
file(MAKE_DIRECTORY ${actual_dir})
execute_process(COMMAND ${PTYRUN} ${SCRIPT} ${PROGRAM}
                OUTPUT_FILE ${ACTUAL}
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "ptyrun ${SCRIPT} ended with status '${status}' (screen in ${ACTUAL})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${EXPECTED}
                RESULT_VARIABLE differ)
if(differ)
    execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
    message(FATAL_ERROR "screen differs from ${EXPECTED}; actual screen in ${ACTUAL}")
endif()
