# The font file kovMSDOS.fon is generated from our glyph text at build time.
# Other directories find it through the global property KOV_FONT_FILE and
# depend on the target kovfont.
add_executable(mkfont ${CMAKE_CURRENT_LIST_DIR}/mkfont.cpp)

set(kov_font_source ${PROJECT_SOURCE_DIR}/data/font8x8.txt)
set(kov_font_file ${CMAKE_CURRENT_BINARY_DIR}/kovMSDOS.fon)
add_custom_command(OUTPUT ${kov_font_file}
                   COMMAND mkfont ${kov_font_source} ${kov_font_file}
                   DEPENDS mkfont ${kov_font_source}
                   COMMENT "Generating kovMSDOS.fon from data/font8x8.txt"
                   VERBATIM)
add_custom_target(kovfont ALL DEPENDS ${kov_font_file})
set_property(GLOBAL PROPERTY KOV_FONT_FILE ${kov_font_file})
