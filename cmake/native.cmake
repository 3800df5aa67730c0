# zq_build_tool(VAR NAME): a build-time tool of cmake/native/CMakeLists.txt, to be run by
# add_custom_command as COMMAND ${VAR} ... DEPENDS ${VAR}_depends. The host build makes it as
# one of its own targets; a cross build (win64) makes every such tool in a native sub-build
# with the build machine's compiler, since programs made for the target cannot run here.
include_guard(GLOBAL)
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(zq_native_dir ${CMAKE_BINARY_DIR}/native)
  ExternalProject_Add(zq_native_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/native
    BINARY_DIR ${zq_native_dir}
    CMAKE_ARGS -DZQ_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${zq_native_dir}/make_cp932)
endif()

function(zq_build_tool var name)
  if(CMAKE_CROSSCOMPILING)
    set(${var} ${zq_native_dir}/${name} PARENT_SCOPE)
    set(${var}_depends zq_native_tools ${zq_native_dir}/${name} PARENT_SCOPE)
  else()
    set(${var} ${name} PARENT_SCOPE)
    set(${var}_depends ${name} PARENT_SCOPE)
  endif()
endfunction()
