# Runs surfplot as a whole in a fresh folder and checks what it prints and writes.
#   cmake -DMODE=<picture|nofont|unwritable> -DPROGRAM=<surfplot> -DFONT=<kovMSDOS.fon>
#         -DWORKDIR=<scratch folder> -DBANNER=<banner.txt> -DCHECK_BOX=<check_box>
#         [-DGOLDEN=<sha256>] -P RunSurfplot.cmake
# picture:    font copied in; banner, one frame, statistics box, BMP header, and
#             the SHA-256 of the BMP outside the caption rows 40-191 against GOLDEN.
# nofont:     a copy of the program alone in the folder (no font beside it
#             either): a line per place looked in on standard error, the font
#             message, a box with 0 frames, status 1, no picture.
# unwritable: the picture and the report file names are taken by folders: the
#             report's and the picture's failures on standard error, status 1.

set(image "3DEquationPlot12ShadedMandelbrotSet.bmp")
set(report_file "___output_statistics.txt")

function(fail what)
    message(FATAL_ERROR "surfplot ${MODE}: ${what}")
endfunction()

function(expect_equal name actual expected)
    if(NOT actual STREQUAL expected)
        fail("${name}:\n--- expected\n${expected}\n--- actual\n${actual}")
    endif()
endfunction()

# The statistics box as printed after the banner, checked by CHECK_BOX (the
# same check as the C++ tests'). Leaves the box in `box`.
function(check_box text frames)
    file(WRITE ${WORKDIR}.box "${text}")
    execute_process(COMMAND ${CHECK_BOX} ${WORKDIR}.box ${frames}
                    RESULT_VARIABLE box_status ERROR_VARIABLE box_fault)
    if(NOT box_status STREQUAL "0")
        fail("statistics box: ${box_fault}${text}")
    endif()
    string(SUBSTRING "${text}" 1 640 box)
    set(box "${box}" PARENT_SCOPE)
endfunction()

# The report file holds the box as printed, followed by a newline.
function(check_report box)
    file(READ ${WORKDIR}/${report_file} filed)
    expect_equal("${report_file}" "${filed}" "${box}\n")
endfunction()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(READ ${BANNER} banner)
string(LENGTH "${banner}" banner_length)
expect_equal("banner length (21 lines of 79 columns, no final newline)" "${banner_length}" "1679")

set(program ${PROGRAM})
if(MODE STREQUAL "nofont")
    file(COPY ${PROGRAM} DESTINATION ${WORKDIR})
    get_filename_component(name ${PROGRAM} NAME)
    set(program ${WORKDIR}/${name})
else()
    file(COPY ${FONT} DESTINATION ${WORKDIR})
endif()
if(MODE STREQUAL "unwritable")
    file(MAKE_DIRECTORY ${WORKDIR}/${image} ${WORKDIR}/${report_file})
endif()

execute_process(COMMAND ${program}
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                RESULT_VARIABLE status
                TIMEOUT 600)

string(LENGTH "${out}" out_length)
if(out_length LESS banner_length)
    fail("printed only:\n${out}\nstandard error:\n${err}")
endif()
string(SUBSTRING "${out}" 0 ${banner_length} printed_banner)
expect_equal("banner" "${printed_banner}" "${banner}")
string(SUBSTRING "${out}" ${banner_length} -1 rest)

if(MODE STREQUAL "picture")
    expect_equal("exit status" "${status}" "0")
    expect_equal("standard error" "${err}" "")
    check_box("${rest}" 1)
    check_report("${box}")

    file(SIZE ${WORKDIR}/${image} size)
    expect_equal("picture size (6000 x 4800 x 3 + 56)" "${size}" "86400056")
    # Header: "BM", file size 86400056, reserved 0, data at 56, info header 40,
    # width 6000, height 4800, 1 plane, 24 bits, no compression, image size
    # 86400000, then zeros up to byte 55 (all little-endian).
    string(CONCAT expected_header
           "424d" "385c2605" "00000000" "38000000"                          # offsets 0-13
           "28000000" "70170000" "c0120000" "0100" "1800" "00000000"        # 14-33
           "005c2605" "00000000" "00000000" "00000000" "00000000" "0000")  # 34-55
    file(READ ${WORKDIR}/${image} header LIMIT 56 HEX)
    expect_equal("BMP header" "${header}" "${expected_header}")
    # Caption placement: the title's first cell is opaque white from (40, 40);
    # the glyph '3' has ink from its second font column, so picture pixel
    # (44, 40) is black and (40, 40) white. Picture row y is file row 4799 - y.
    math(EXPR row40 "56 + (4799 - 40) * 18000")
    math(EXPR at40 "${row40} + 40 * 3")
    math(EXPR at44 "${row40} + 44 * 3")
    file(READ ${WORKDIR}/${image} cell OFFSET ${at40} LIMIT 3 HEX)
    file(READ ${WORKDIR}/${image} ink OFFSET ${at44} LIMIT 3 HEX)
    expect_equal("caption cell at (40, 40)" "${cell}" "ffffff")
    expect_equal("caption ink at (44, 40)" "${ink}" "000000")

    # The picture outside the caption rows 40-191: the header and file rows
    # 0-4607 (picture rows 4799-192), then file rows 4760-4799 (picture rows 39-0).
    execute_process(COMMAND sh -c "{ head -c 82944056 '${image}' && tail -c 720000 '${image}'; } | sha256sum"
                    WORKING_DIRECTORY ${WORKDIR}
                    OUTPUT_VARIABLE hash_line
                    RESULT_VARIABLE hash_status)
    expect_equal("sha256sum status" "${hash_status}" "0")
    string(SUBSTRING "${hash_line}" 0 64 hash)
    expect_equal("SHA-256 outside the caption rows" "${hash}" "${GOLDEN}")
elseif(MODE STREQUAL "nofont")
    expect_equal("exit status" "${status}" "1")
    # Each place the font is looked for, in order, and why it does not serve.
    file(REAL_PATH ${WORKDIR} real_workdir)
    set(missing "cannot be opened: No such file or directory")
    string(CONCAT expected_err
           "kovQelplot: ./kovMSDOS.fon ${missing}\n"
           "kovQelplot: ${real_workdir}/kovMSDOS.fon ${missing}\n"
           "kovQelplot: ${real_workdir}/../share/kovtools/kovMSDOS.fon ${missing}\n")
    expect_equal("standard error" "${err}" "${expected_err}")
    set(message "kovQelplot: Cannot open font set.\n")
    string(LENGTH "${message}" message_length)
    string(SUBSTRING "${rest}" 0 ${message_length} printed_message)
    expect_equal("message behind the banner" "${printed_message}" "${message}")
    string(SUBSTRING "${rest}" ${message_length} -1 rest)
    check_box("${rest}" 0)
    check_report("${box}")
    # No stop mark was taken: the box shows no time and no rate.
    string(FIND "${box}" "  0:00:00.00 main-loop time      |              0.00 frames/s" zero_time)
    string(FIND "${box}" "|              0.00 ms/frame" zero_frame)
    if(zero_time EQUAL -1 OR zero_frame EQUAL -1)
        fail("box without a stop mark shows a time:\n${box}")
    endif()
    if(EXISTS ${WORKDIR}/${image})
        fail("a picture was written without a font")
    endif()
elseif(MODE STREQUAL "unwritable")
    expect_equal("exit status" "${status}" "1")
    check_box("${rest}" 1)
    if(NOT err MATCHES "^surfplot: cannot write output file ${report_file}: Is a directory\nkovQelplot: Cannot write the picture: [^\n]+\n$")
        fail("standard error:\n${err}")
    endif()
    file(GLOB left_behind RELATIVE ${WORKDIR} ${WORKDIR}/*)
    list(SORT left_behind)
    expect_equal("files in the folder" "${left_behind}" "${image};${report_file};kovMSDOS.fon")
else()
    fail("unknown mode")
endif()
