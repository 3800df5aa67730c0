# ZQCODE's portable sources, shared by the host and the DOS build.
set(ZQCODE_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keycode.cpp)
set(ZQCODE_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
