# Turns a PSF console font of 256 glyphs of 8 by 16 pixels (version 1, as
# Debian's console-data ships default8x16.psf.gz) into the C++ table of
# screens/vga_font.hpp, so that the program needs no font file at run time.
#
#   cmake -DFONT=default8x16.psf.gz -DGZIP=/usr/bin/gzip -DOUTPUT=vga_font_table.cpp -P make_vga_font.cmake
foreach(variable FONT GZIP OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_vga_font.cmake needs -D${variable}=...")
  endif()
endforeach()

set(psf "${OUTPUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${FONT}" OUTPUT_FILE "${psf}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GZIP} -dc ${FONT} failed: ${status}")
endif()
file(READ "${psf}" hex HEX)
file(REMOVE "${psf}")

# PSF1: 36 04, a mode byte (bit 0: 512 glyphs), the glyph height; then the
# glyphs, one byte a row.
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 4 2 mode)
string(SUBSTRING "${hex}" 6 2 height)
if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
  message(FATAL_ERROR "${FONT} is not a PSF font of 8 by 16 glyphs (header ${magic} ${mode} ${height})")
endif()
set(glyph_count 256)
string(LENGTH "${hex}" hex_length)
math(EXPR needed "(4 + ${glyph_count} * 16) * 2")
if(hex_length LESS needed)
  message(FATAL_ERROR "${FONT} holds fewer than ${glyph_count} glyphs")
endif()

set(rows "")
math(EXPR last_glyph "${glyph_count} - 1")
foreach(glyph RANGE ${last_glyph})
  math(EXPR at "(4 + ${glyph} * 16) * 2")
  string(SUBSTRING "${hex}" ${at} 32 bits)
  string(REGEX REPLACE "(..)" "0x\\1, " bytes "${bits}")
  string(REGEX REPLACE ", $" "" bytes "${bytes}")
  string(APPEND rows "    {{${bytes}}},\n")
endforeach()

get_filename_component(font_name "${FONT}" NAME)
file(WRITE "${OUTPUT}.new" "// Made by screens/make_vga_font.cmake from ${font_name}; not edited by hand.
#include \"screens/vga_font.hpp\"

namespace ravlin::screens {

const std::array<GlyphRows, 256> vga_font_glyphs = {{
${rows}}};

}  // namespace ravlin::screens
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
