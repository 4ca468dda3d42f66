# Screens for `ravlin view`: drawing a screen on a terminal.
add_library(ravlin_screens STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_render.cpp)
target_include_directories(ravlin_screens PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ravlin_screens PUBLIC ravlin_core)
