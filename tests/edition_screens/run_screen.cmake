# Converts a copy of one screen with one edition of the program in a fresh
# folder, then checks the BBS file, the exit status, the console output and
# the backup against an expectation file.
#
#   cmake -DPROGRAM=<program> -DSCREEN=<dir/NAME.GBS> -DEXPECTED=<file> -P run_screen.cmake
#
# Expectation file: a line "status N", a line "stdout TEXT" (TEXT to the end
# of the line, with \r and \n standing for 0x0D and 0x0A), comment lines
# starting with "#", and the expected BBS bytes in hex on all other lines.
cmake_minimum_required(VERSION 3.25)

foreach(setting IN ITEMS PROGRAM SCREEN EXPECTED)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "run_screen.cmake needs -D${setting}=...")
  endif()
endforeach()

# "0a1b" -> "0A 1B", for messages.
function(spaced_hex out hex)
  string(TOUPPER "${hex}" hex)
  string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
  string(STRIP "${hex}" hex)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Reading the expectation. A line end in front lets every line start with one.
file(READ "${EXPECTED}" expected)
set(expected "\n${expected}")
if(NOT expected MATCHES "\nstatus ([0-9]+)")
  message(FATAL_ERROR "${EXPECTED}: no status line")
endif()
set(expected_status "${CMAKE_MATCH_1}")
if(NOT expected MATCHES "\nstdout ([^\n]*)")
  message(FATAL_ERROR "${EXPECTED}: no stdout line")
endif()
set(expected_stdout "${CMAKE_MATCH_1}")
string(REPLACE "\\r" "\r" expected_stdout "${expected_stdout}")
string(REPLACE "\\n" "\n" expected_stdout "${expected_stdout}")
string(REGEX REPLACE "\n(#|status |stdout )[^\n]*" "\n" expected_bbs "${expected}")
string(REGEX REPLACE "[ \t\r\n]" "" expected_bbs "${expected_bbs}")
string(TOLOWER "${expected_bbs}" expected_bbs)
if(NOT expected_bbs MATCHES "^([0-9a-f][0-9a-f])*$")
  message(FATAL_ERROR "${EXPECTED}: the BBS bytes are not pairs of hex digits")
endif()

# A fresh folder of our own under the system's temporary folder.
set(temp_root "/tmp")
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
endif()
foreach(attempt RANGE 10)
  string(RANDOM LENGTH 12 ALPHABET "0123456789abcdefghijklmnopqrstuvwxyz" tag)
  set(work "${temp_root}/ravlin-screen-${tag}")
  if(NOT EXISTS "${work}")
    break()
  endif()
endforeach()
if(EXISTS "${work}")
  message(FATAL_ERROR "no fresh folder under ${temp_root}")
endif()
file(MAKE_DIRECTORY "${work}")

get_filename_component(screen_file "${SCREEN}" NAME)
get_filename_component(stem "${SCREEN}" NAME_WE)
file(COPY_FILE "${SCREEN}" "${work}/${screen_file}" RESULT copied)
if(NOT copied EQUAL 0)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "cannot copy ${SCREEN}: ${copied}")
endif()
# The console goes to files beside the work folder: captured in variables,
# CMake would turn CR LF into LF.
execute_process(
  COMMAND "${PROGRAM}" "${screen_file}"
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${work}.stdout"
  ERROR_FILE "${work}.stderr")
file(READ "${work}.stdout" stdout_hex HEX)
file(READ "${work}.stderr" stderr)
file(REMOVE "${work}.stdout" "${work}.stderr")

set(problems "")
if(NOT status STREQUAL expected_status)
  string(APPEND problems "\n  exit status ${status}, expected ${expected_status}")
endif()
string(HEX "${expected_stdout}" expected_stdout_hex)
if(NOT stdout_hex STREQUAL expected_stdout_hex)
  spaced_hex(got "${stdout_hex}")
  spaced_hex(want "${expected_stdout_hex}")
  string(APPEND problems "\n  stdout differs:\n    got      ${got}\n    expected ${want}")
endif()
if(NOT stderr STREQUAL "")
  string(APPEND problems "\n  unexpected stderr: ${stderr}")
endif()

if(EXISTS "${work}/${stem}.Bbs")
  file(READ "${work}/${stem}.Bbs" bbs HEX)
  if(NOT bbs STREQUAL expected_bbs)
    spaced_hex(got "${bbs}")
    spaced_hex(want "${expected_bbs}")
    string(APPEND problems "\n  BBS file differs:\n    got      ${got}\n    expected ${want}")
  endif()
else()
  string(APPEND problems "\n  no ${stem}.Bbs written")
endif()

file(READ "${SCREEN}" input HEX)
if(EXISTS "${work}/${stem}.Bak")
  file(READ "${work}/${stem}.Bak" backup HEX)
  if(NOT backup STREQUAL input)
    string(APPEND problems "\n  ${stem}.Bak does not hold the input")
  endif()
else()
  string(APPEND problems "\n  no ${stem}.Bak kept")
endif()
if(EXISTS "${work}/${screen_file}")
  string(APPEND problems "\n  ${screen_file} is still there")
endif()

file(REMOVE_RECURSE "${work}")
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${screen_file} with ${PROGRAM}:${problems}")
endif()
