# PADMODE's portable sources, shared by the host and the DOS build.
set(PADMODE_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/switch.cpp)
set(PADMODE_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
