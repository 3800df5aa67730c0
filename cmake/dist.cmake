# The DOS package: `cmake --build --preset dos --target dist` fills dist/ with the .COM
# programs that this tree builds, README.TXT and ZQ.CFG (Shift-JIS, CR LF), a zip of them,
# and two floppy images holding them: a PC-98 2HD image (.hdm) and a 1.44 MB one (.img).
set(ZQ_DOS_PROGRAMS "")
foreach(p ZQSET ZQCHECK ZQDUMP ZQCODE PADMODE)
  if(TARGET ${p}_elf)
    list(APPEND ZQ_DOS_PROGRAMS ${p})
  endif()
endforeach()

set(dist_dir ${CMAKE_BINARY_DIR}/dist)
set(dist_tools mformat mcopy zip iconv sed awk)
set(dist_missing "")
foreach(tool ${dist_tools})
  find_program(ZQ_DIST_${tool} ${tool})
  if(NOT ZQ_DIST_${tool})
    list(APPEND dist_missing ${tool})
  endif()
endforeach()

if(dist_missing)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "dist needs ${dist_missing}: apt-get install mtools zip"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

set(dist_outputs ${dist_dir}/README.TXT ${dist_dir}/ZQ.CFG ${dist_dir}/zqtools-dos-${PROJECT_VERSION}.zip
  ${dist_dir}/zqtools-${PROJECT_VERSION}.hdm ${dist_dir}/zqtools-${PROJECT_VERSION}.img)
set(dist_depends ${CMAKE_SOURCE_DIR}/cmake/dist-make.cmake ${CMAKE_SOURCE_DIR}/cmake/release-steps.cmake
  ${CMAKE_SOURCE_DIR}/packaging/dos/README.TXT.in ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/packaging/dos/ZQ.CFG.head ${CMAKE_SOURCE_DIR}/samples/zq.cfg)
foreach(p ${ZQ_DOS_PROGRAMS})
  list(APPEND dist_outputs ${dist_dir}/${p}.COM)
  list(APPEND dist_depends ${p}_elf)
endforeach()
string(REPLACE ";" "," programs "${ZQ_DOS_PROGRAMS}")
add_custom_command(OUTPUT ${dist_outputs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCOM_DIR=${ZQ_COM_DIR}
    -DDIST_DIR=${dist_dir} -DVERSION=${PROJECT_VERSION} -DPROGRAMS=${programs}
    -P ${CMAKE_SOURCE_DIR}/cmake/dist-make.cmake
  DEPENDS ${dist_depends}
  VERBATIM)
add_custom_target(dist DEPENDS ${dist_outputs})
