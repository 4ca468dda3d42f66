# Screens for `ravlin view` and `ravlin convert --verify`: drawing a screen
# on a terminal, the ANSI side of a comparison (libvterm), and comparing.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

add_library(ravlin_screens STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansi_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_compare.cpp)
target_include_directories(ravlin_screens PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ravlin_screens PUBLIC ravlin_core)

# A static program needs libvterm.a; pkg-config names the shared library.
if(RAVLIN_STATIC)
  find_library(RAVLIN_VTERM_STATIC NAMES libvterm.a HINTS ${VTERM_LIBRARY_DIRS} REQUIRED)
  target_include_directories(ravlin_screens PRIVATE ${VTERM_INCLUDE_DIRS})
  target_link_libraries(ravlin_screens PRIVATE ${RAVLIN_VTERM_STATIC})
else()
  target_link_libraries(ravlin_screens PRIVATE PkgConfig::VTERM)
endif()
