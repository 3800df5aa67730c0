# ZQSET's portable sources, shared by the host and the DOS build.
set(ZQSET_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/values.cpp)
set(ZQSET_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
