# The Windows release: `cmake --build --preset win64 --target dist` makes
# dist/zqtools-VERSION-windows-x86_64.zip with the five programs (stripped), LICENSE,
# README.txt (UTF-8, CR LF) and the manual pages as HTML (mandoc -Thtml), the Japanese ones
# too.
set(ZQ_WIN_PROGRAMS zqset zqcheck zqdump zqcode padmode)
set(zq_win_zip zqtools-${PROJECT_VERSION}-windows-x86_64.zip)
set(dist_dir ${CMAKE_BINARY_DIR}/dist)

set(dist_missing "")
foreach(tool mandoc zip)
  find_program(ZQ_DIST_${tool} ${tool})
  if(NOT ZQ_DIST_${tool})
    list(APPEND dist_missing ${tool})
  endif()
endforeach()
set(ZQ_WIN_DIST_MISSING "${dist_missing}")
if(dist_missing)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "dist needs ${dist_missing}: apt-get install mandoc zip"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

set(dist_depends ${CMAKE_SOURCE_DIR}/cmake/windows-dist.cmake ${CMAKE_SOURCE_DIR}/cmake/release-steps.cmake
  ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
  ${CMAKE_SOURCE_DIR}/LICENSE ${ZQ_WIN_PROGRAMS})
# Every page, of which the zip takes those of its programs.
file(GLOB zq_man_pages ${CMAKE_SOURCE_DIR}/man/*.[15] ${CMAKE_SOURCE_DIR}/man/ja/*.[15])
list(APPEND dist_depends ${zq_man_pages})
string(REPLACE ";" "," programs "${ZQ_WIN_PROGRAMS}")
add_custom_command(OUTPUT ${dist_dir}/${zq_win_zip}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBIN_DIR=${CMAKE_BINARY_DIR}/bin -DDIST_DIR=${dist_dir}
    -DVERSION=${PROJECT_VERSION} -DZIP=${zq_win_zip} -DPROGRAMS=${programs} -DSTRIP=${CMAKE_STRIP}
    -DMANDOC=${ZQ_DIST_mandoc} -DZIP_TOOL=${ZQ_DIST_zip} -P ${CMAKE_SOURCE_DIR}/cmake/windows-dist.cmake
  DEPENDS ${dist_depends}
  VERBATIM)
add_custom_target(dist DEPENDS ${dist_dir}/${zq_win_zip})
