# Test helpers shared by every tests/<component>/CMakeLists.txt. The top level
# includes this file only where GoogleTest is available.
include(GoogleTest)

# add_component_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per library; every test case becomes a CTest test.
# The cases of one executable share a scratch directory under the build tree,
# so they hold a lock on it: cases that write the same file name never race
# under `ctest -j`, while different executables still run side by side.
function(add_component_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    file(MAKE_DIRECTORY ${workdir})
    gtest_discover_tests(${name} WORKING_DIRECTORY ${workdir} DISCOVERY_TIMEOUT 60
                         PROPERTIES RESOURCE_LOCK ${workdir})
endfunction()

# add_transcript_test(<name> PROGRAM <target> INPUT <file.in> EXPECTED <file.out>)
# Feeds INPUT to the program's standard input through a pipe and compares its
# standard output byte for byte with EXPECTED; the exit status must be 0.
function(add_transcript_test name)
    cmake_parse_arguments(ARG "" "PROGRAM;INPUT;EXPECTED" "" ${ARGN})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND}
                     -DPROGRAM=$<TARGET_FILE:${ARG_PROGRAM}>
                     -DINPUT=${ARG_INPUT}
                     -DEXPECTED=${ARG_EXPECTED}
                     -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/transcripts/${name}.actual
                     -P ${PROJECT_SOURCE_DIR}/cmake/RunTranscript.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 30)
endfunction()

# add_transcripts(<program-target> <dir>): one transcript test per <dir>/<case>.in
# with its <case>.out beside it.
function(add_transcripts program dir)
    file(GLOB inputs CONFIGURE_DEPENDS ${dir}/*.in)
    foreach(input IN LISTS inputs)
        get_filename_component(case ${input} NAME_WE)
        add_transcript_test(${program}.transcript.${case}
                            PROGRAM ${program} INPUT ${input} EXPECTED ${dir}/${case}.out)
    endforeach()
endfunction()

# add_pty_sessions(<program-target> <dir>): one test per <dir>/<case>.script,
# played by tools/ptyrun against the program at a pseudo-terminal; what the
# screen shows must equal <dir>/<case>.out (echo and "\r\n" included).
function(add_pty_sessions program dir)
    file(GLOB scripts CONFIGURE_DEPENDS ${dir}/*.script)
    foreach(script IN LISTS scripts)
        get_filename_component(case ${script} NAME_WE)
        add_test(NAME ${program}.pty.${case}
                 COMMAND ${CMAKE_COMMAND}
                         -DPTYRUN=$<TARGET_FILE:ptyrun>
                         -DPROGRAM=$<TARGET_FILE:${program}>
                         -DSCRIPT=${script}
                         -DEXPECTED=${dir}/${case}.out
                         -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/pty/${case}.actual
                         -P ${PROJECT_SOURCE_DIR}/cmake/RunPty.cmake)
        set_tests_properties(${program}.pty.${case} PROPERTIES TIMEOUT 60)
    endforeach()
endfunction()
