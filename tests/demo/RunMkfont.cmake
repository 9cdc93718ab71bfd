# Checks tools/mkfont on small glyph texts: a good one gives the 8192-byte
# table with the glyph at code x 64, every malformed one fails and writes nothing.
#   cmake -DMKFONT=<mkfont> -DWORKDIR=<scratch folder> -P RunMkfont.cmake

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})

set(rows_b "######..\n.##..##.\n.##..##.\n.#####..\n.##..##.\n.##..##.\n######..\n........\n")

function(run_mkfont name text)
    file(WRITE ${WORKDIR}/${name}.txt "${text}")
    execute_process(COMMAND ${MKFONT} ${WORKDIR}/${name}.txt ${WORKDIR}/${name}.fon
                    RESULT_VARIABLE status ERROR_VARIABLE err)
    set(status "${status}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

# Good: a comment, glyph 66 ('B') and glyph 1 given with a row of ink.
run_mkfont(good "# comment\n\nglyph 66 'B'\n${rows_b}\nglyph 1 label\n########\n.......#\n........\n........\n........\n........\n........\n#.......\n")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mkfont refused a good text: ${err}")
endif()
file(SIZE ${WORKDIR}/good.fon size)
if(NOT size EQUAL 8192)
    message(FATAL_ERROR "font file has ${size} bytes, not 8192")
endif()
# Glyph 66 starts at 66 x 64 = 4224: its first two rows, one byte per pixel.
file(READ ${WORKDIR}/good.fon b_rows OFFSET 4224 LIMIT 16 HEX)
if(NOT b_rows STREQUAL "01010101010100000001010000010100")
    message(FATAL_ERROR "glyph 'B' rows 0-1: ${b_rows}")
endif()
# Glyph 1 at 64: row 0 all ink, row 1 ink in column 7 only, row 7 column 0.
file(READ ${WORKDIR}/good.fon one OFFSET 64 LIMIT 64 HEX)
string(REPEAT "00" 40 blank_rows)
if(NOT one STREQUAL "01010101010101010000000000000001${blank_rows}0100000000000000")
    message(FATAL_ERROR "glyph 1: ${one}")
endif()
# Glyph 0 and glyph 65 were not listed: blank.
file(READ ${WORKDIR}/good.fon zero LIMIT 64 HEX)
file(READ ${WORKDIR}/good.fon a OFFSET 4160 LIMIT 64 HEX)
string(REPEAT "00" 64 blank_glyph)
if(NOT zero STREQUAL blank_glyph OR NOT a STREQUAL blank_glyph)
    message(FATAL_ERROR "unlisted glyphs are not blank")
endif()

# Malformed texts: each must fail with a message naming the line, and leave no file.
set(bad_names short_row bad_character repeated code_128 no_header ends_early)
set(bad_short_row "glyph 66 B\n######.\n")
set(bad_bad_character "glyph 66 B\n####x...\n")
set(bad_repeated "glyph 66 B\n${rows_b}glyph 66 B\n${rows_b}")
set(bad_code_128 "glyph 128 x\n${rows_b}")
set(bad_no_header "........\n")
set(bad_ends_early "glyph 66 B\n######..\n")
foreach(name IN LISTS bad_names)
    run_mkfont(${name} "${bad_${name}}")
    if(status EQUAL 0)
        message(FATAL_ERROR "mkfont accepted the malformed text '${name}'")
    endif()
    if(NOT err MATCHES "^mkfont: .*${name}\\.txt:[0-9]+: ")
        message(FATAL_ERROR "mkfont's message for '${name}' names no line: ${err}")
    endif()
    if(EXISTS ${WORKDIR}/${name}.fon)
        message(FATAL_ERROR "mkfont wrote a file for the malformed text '${name}'")
    endif()
endforeach()
