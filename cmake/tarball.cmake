# The portable tarball, for Linux distributions other than Debian: build/
# zqtools-VERSION-linux-ARCH.tar.gz holds one folder of that name with the statically
# linked programs (stripped) in bin/, the manual pages in share/man/ (as installed, so that
# man finds them beside a bin folder on the PATH), README and LICENSE. Made with every
# build; `cmake --build --preset host --target tarball` makes only it.
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" zq_platform)
set(ZQ_TARBALL_NAME zqtools-${PROJECT_VERSION}-${zq_platform})
set(ZQ_TARBALL ${CMAKE_BINARY_DIR}/${ZQ_TARBALL_NAME}.tar.gz)

# README names each program with its summary (cmake/package.cmake).
set(zq_program_lines "")
foreach(p ${ZQ_PROGRAMS})
  string(LENGTH "${p}" n)
  math(EXPR pad "10 - ${n}")
  string(REPEAT " " ${pad} spaces)
  string(APPEND zq_program_lines "  bin/${p}${spaces}${zq_summary_${p}}\n")
endforeach()
set(TITLE "zqtools ${PROJECT_VERSION} for Linux (${CMAKE_SYSTEM_PROCESSOR}), linked statically")
string(LENGTH "${TITLE}" n)
string(REPEAT "=" ${n} RULE)
set(PROGRAM_LINES "${zq_program_lines}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/tarball/README.in ${CMAKE_BINARY_DIR}/tarball/README @ONLY)

set(zq_tarball_programs "")
foreach(p ${ZQ_PROGRAMS})
  list(APPEND zq_tarball_programs $<TARGET_FILE:${p}>)
endforeach()
set(zq_tarball_pages "")
foreach(page ${ZQ_MAN_PAGES})
  list(APPEND zq_tarball_pages ${CMAKE_SOURCE_DIR}/man/${page})
endforeach()
string(REPLACE ";" "," programs_arg "${zq_tarball_programs}")
string(REPLACE ";" "," pages_arg "${ZQ_MAN_PAGES}")
add_custom_command(OUTPUT ${ZQ_TARBALL}
  COMMAND ${CMAKE_COMMAND} -DNAME=${ZQ_TARBALL_NAME} -DOUT=${ZQ_TARBALL} -DSTAGE=${CMAKE_BINARY_DIR}/tarball
    "-DPROGRAMS=${programs_arg}" "-DPAGES=${pages_arg}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DSTRIP=${CMAKE_STRIP} -DCHANGELOG=${zq_changelog}
    -P ${CMAKE_SOURCE_DIR}/cmake/tarball-make.cmake
  DEPENDS ${ZQ_PROGRAMS} ${zq_tarball_pages} ${CMAKE_BINARY_DIR}/tarball/README ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/cmake/tarball-make.cmake ${CMAKE_SOURCE_DIR}/cmake/release-steps.cmake ${zq_changelog}
  VERBATIM)
add_custom_target(tarball ALL DEPENDS ${ZQ_TARBALL})
