# cmake -DSOURCE_DIR= -DBIN_DIR= -DDIST_DIR= -DVERSION= -DZIP= -DPROGRAMS=a,b -DSTRIP= -DMANDOC=
#       -DZIP_TOOL= -P windows-dist.cmake
# Makes the Windows package in DIST_DIR/files and the zip of them in DIST_DIR, afresh.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" programs "${PROGRAMS}")
set(files_dir ${DIST_DIR}/files)
file(REMOVE_RECURSE ${DIST_DIR})
file(MAKE_DIRECTORY ${files_dir})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${files_dir} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "dist: `${command}` failed: ${result}")
  endif()
endfunction()

# A text for Windows users: UTF-8 with a byte order mark, which Notepad of every version
# reads as UTF-8, and CR LF line ends.
function(windows_text out text)
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${files_dir}/${out} "${bom}${text}")
endfunction()

set(names "")
foreach(p ${programs})
  run(${STRIP} -o ${files_dir}/${p}.exe ${BIN_DIR}/${p}.exe)
  list(APPEND names ${p}.exe)
endforeach()

file(READ ${SOURCE_DIR}/packaging/windows/README.txt.in readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
windows_text(README.txt "${readme}")

# The terms are those of the Debian package's copyright file: its Copyright line and the
# text of its License paragraph.
file(STRINGS ${SOURCE_DIR}/packaging/deb/copyright lines)
set(license "zqtools ${VERSION}\n\n")
set(in_license FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright: (.*)")
    string(APPEND license "Copyright ${CMAKE_MATCH_1}\n\n")
  elseif(line MATCHES "^License: ")
    set(in_license TRUE)
  elseif(in_license AND line MATCHES "^ (.*)")
    string(APPEND license "${CMAKE_MATCH_1}\n")
  else()
    set(in_license FALSE)
  endif()
endforeach()
windows_text(LICENSE "${license}")
list(APPEND names README.txt LICENSE)

file(GLOB pages ${SOURCE_DIR}/man/*.[15])
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  execute_process(COMMAND ${MANDOC} -Thtml ${page} OUTPUT_FILE ${files_dir}/${name}.html RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dist: mandoc -Thtml ${page} failed: ${result}")
  endif()
  list(APPEND names ${name}.html)
endforeach()

list(SORT names)
run(${ZIP_TOOL} -q -X -9 ${DIST_DIR}/${ZIP} ${names})
string(JOIN ", " listed ${names})
message(STATUS "dist: ${DIST_DIR}/${ZIP}: ${listed}")
