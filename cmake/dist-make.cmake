# cmake -DSOURCE_DIR= -DCOM_DIR= -DDIST_DIR= -DVERSION= -DPROGRAMS=ZQSET,ZQCODE,... -P dist-make.cmake
# Makes the DOS package in DIST_DIR afresh (cmake/dist.cmake).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" programs "${PROGRAMS}")
set(ENV{MTOOLS_NO_VFAT} 1)  # 8.3 names only, no long-name entries
set(ENV{LC_ALL} C)

include(${CMAKE_CURRENT_LIST_DIR}/release-steps.cmake)

# A text for DOS: UTF-8 source to Shift-JIS with CR LF. In README.TXT.in, the lines from
# "@if NAME" to "@end" are about program NAME and stay only when it is in the package: the
# marker lines of those go first, then every block still marked.
function(dos_text out)
  set(edits -e s/@VERSION@/${VERSION}/g)
  foreach(p ${programs})
    list(APPEND edits -e "/^@if ${p}\$/,/^@end\$/{/^@/d}")
  endforeach()
  execute_process(COMMAND cat ${ARGN}
    COMMAND sed ${edits} -e "/^@if /,/^@end\$/d"
    COMMAND iconv -f UTF-8 -t CP932
    COMMAND sed -e "s/\r*$/\r/"
    OUTPUT_FILE ${DIST_DIR}/${out} RESULTS_VARIABLE results)
  if(NOT results MATCHES "^0;0;0;0$")
    message(FATAL_ERROR "dist: ${out}: conversion to Shift-JIS failed (${results})")
  endif()
  # Shift-JIS takes a byte per column, two for a double-byte character.
  execute_process(COMMAND awk "{ sub(/\\r$/, \"\") } length > 78 || /\\t/ { print FILENAME \":\" NR \": \" length \" columns, or a tab\"; bad = 1 } END { exit bad }" ${out}
    WORKING_DIRECTORY ${DIST_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dist: ${out}: every line must fit 78 columns, without tabs")
  endif()
endfunction()

file(REMOVE_RECURSE ${DIST_DIR})
file(MAKE_DIRECTORY ${DIST_DIR})
set(files README.TXT ZQ.CFG)
dos_text(README.TXT ${SOURCE_DIR}/packaging/dos/README.TXT.in ${SOURCE_DIR}/LICENSE)  # ends with the licence
dos_text(ZQ.CFG ${SOURCE_DIR}/packaging/dos/ZQ.CFG.head ${SOURCE_DIR}/samples/zq.cfg)
foreach(p ${programs})
  file(COPY ${COM_DIR}/${p}.COM DESTINATION ${DIST_DIR})
  list(APPEND files ${p}.COM)
endforeach()

zq_run(${DIST_DIR} zip -q -X -k -9 zqtools-dos-${VERSION}.zip ${files})

# PC-98 2HD: 77 cylinders, 2 heads, 8 sectors of 1,024 bytes (size code 3), media byte
# FEh, one sector a cluster and 192 root entries (6 sectors), as PC-98 MS-DOS formats it.
set(hdm zqtools-${VERSION}.hdm)
zq_run(${DIST_DIR} mformat -C -i ${hdm} -t 77 -h 2 -s 8 -S 3 -M 1024 -c 1 -r 6 -m 0xfe -v ZQTOOLS ::)
zq_run(${DIST_DIR} mcopy -m -i ${hdm} ${files} ::/)
set(img zqtools-${VERSION}.img)
zq_run(${DIST_DIR} mformat -C -i ${img} -f 1440 -v ZQTOOLS ::)
zq_run(${DIST_DIR} mcopy -m -i ${img} ${files} ::/)
string(JOIN ", " listed ${files})
message(STATUS "dist: ${DIST_DIR}: ${listed}, the zip and the two floppy images")
