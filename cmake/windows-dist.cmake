# cmake -DSOURCE_DIR= -DBIN_DIR= -DDIST_DIR= -DVERSION= -DZIP= -DPROGRAMS=a,b -DSTRIP= -DMANDOC=
#       -DZIP_TOOL= -P windows-dist.cmake
# Makes the Windows package in DIST_DIR/files and the zip of them in DIST_DIR, afresh.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" programs "${PROGRAMS}")
set(files_dir ${DIST_DIR}/files)
file(REMOVE_RECURSE ${DIST_DIR})
file(MAKE_DIRECTORY ${files_dir})

include(${CMAKE_CURRENT_LIST_DIR}/release-steps.cmake)

# A text for Windows users: UTF-8 with a byte order mark, which Notepad of every version
# reads as UTF-8, and CR LF line ends.
function(windows_text out text)
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${files_dir}/${out} "${bom}${text}")
endfunction()

set(names "")
foreach(p ${programs})
  zq_run(${files_dir} ${STRIP} -o ${files_dir}/${p}.exe ${BIN_DIR}/${p}.exe)
  list(APPEND names ${p}.exe)
endforeach()

file(READ ${SOURCE_DIR}/packaging/windows/README.txt.in readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
windows_text(README.txt "${readme}")

# The licence, with Windows' line ends.
file(READ ${SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "\r?\n" "\r\n" license "${license}")
file(WRITE ${files_dir}/LICENSE "${license}")
list(APPEND names README.txt LICENSE)

# The pages of the package's programs and zq.cfg(5), and the Japanese ones of man/ja as
# NAME.ja.html.
set(pages "")
foreach(name ${programs} zq.cfg)
  file(GLOB found ${SOURCE_DIR}/man/${name}.[15] ${SOURCE_DIR}/man/ja/${name}.[15])
  list(APPEND pages ${found})
endforeach()
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  if(page MATCHES "/man/ja/")
    set(name ${name}.ja)
  endif()
  execute_process(COMMAND ${MANDOC} -Kutf-8 -Thtml ${page} OUTPUT_FILE ${files_dir}/${name}.html RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dist: mandoc -Thtml ${page} failed: ${result}")
  endif()
  list(APPEND names ${name}.html)
endforeach()

list(SORT names)
zq_run(${files_dir} ${ZIP_TOOL} -q -X -9 ${DIST_DIR}/${ZIP} ${names})
string(JOIN ", " listed ${names})
message(STATUS "dist: ${DIST_DIR}/${ZIP}: ${listed}")
