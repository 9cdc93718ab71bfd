# cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DACTUAL=... -P RunTranscript.cmake
# Runs PROGRAM with INPUT on a pipe, keeps what it printed in ACTUAL, and fails
# unless the exit status is 0 and the output equals EXPECTED byte for byte.
get_filename_component(actual_dir ${ACTUAL} DIRECTORY)
file(MAKE_DIRECTORY ${actual_dir})
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${INPUT}
                OUTPUT_FILE ${ACTUAL}
                RESULT_VARIABLE status
                TIMEOUT 20)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} < ${INPUT} ended with status '${status}' (output in ${ACTUAL})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${EXPECTED}
                RESULT_VARIABLE differ)
if(differ)
    execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
    message(FATAL_ERROR "output differs from ${EXPECTED}; actual output in ${ACTUAL}")
endif()
