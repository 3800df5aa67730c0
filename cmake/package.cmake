# What `cmake --install` puts in place and `cpack` packs from it: the programs linked
# dynamically (zq_program), a manual page for each and zq.cfg(5) in English, the Japanese
# pages under share/man/ja, and the Debian package's copyright and changelog. The portable
# tarball (cmake/tarball.cmake) takes the statically linked programs instead. ZQ_PROGRAMS
# lists the programs that this tree builds.
include(GNUInstallDirs)

set(ZQ_PROGRAMS "")
foreach(p zqset zqcheck zqdump zqcode padmode zqdisk)
  if(TARGET ${p})
    list(APPEND ZQ_PROGRAMS ${p})
  endif()
endforeach()

# The manual pages: man/PAGE.SECTION in English, man/ja/PAGE.SECTION in Japanese where the
# page shows the programs' Japanese texts. ZQ_MAN_PAGES lists them relative to man/.
set(ZQ_MAN_PAGES "")
foreach(p ${ZQ_PROGRAMS})
  list(APPEND ZQ_MAN_PAGES ${p}.1)
endforeach()
list(APPEND ZQ_MAN_PAGES zq.cfg.5)
foreach(page ${ZQ_MAN_PAGES})
  if(EXISTS ${CMAKE_SOURCE_DIR}/man/ja/${page})
    list(APPEND ZQ_MAN_PAGES ja/${page})
  endif()
endforeach()

# Pages and the changelog are installed compressed, as Debian ships them.
set(zq_release_dir ${CMAKE_BINARY_DIR}/release)
file(MAKE_DIRECTORY ${zq_release_dir})
set(zq_compressed "")
function(zq_install_gz src out_name dest)
  set(out ${zq_release_dir}/${out_name}.gz)
  get_filename_component(out_dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${src} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/gzip-file.cmake
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/cmake/gzip-file.cmake VERBATIM)
  install(FILES ${out} DESTINATION ${dest})
  set(zq_compressed ${zq_compressed} ${out} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/release-steps.cmake)
foreach(page ${ZQ_MAN_PAGES})
  zq_man_dir(${page} dir)
  zq_install_gz(${CMAKE_SOURCE_DIR}/man/${page} man/${page} ${CMAKE_INSTALL_MANDIR}/${dir})
endforeach()

# The changelog's latest entry is the release that the project's version names.
set(zq_changelog ${CMAKE_SOURCE_DIR}/packaging/deb/changelog)
file(STRINGS ${zq_changelog} zq_latest LIMIT_COUNT 1)
if(NOT zq_latest MATCHES "^zqtools \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${zq_changelog}: its first entry is not version ${PROJECT_VERSION}: add one")
endif()
zq_install_gz(${zq_changelog} changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/deb/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(release_files ALL DEPENDS ${zq_compressed})

# What each program does: one line for the tarball's README, a few for the package's
# description. A new program joins by its name in the list at the top and these two.
set(zq_summary_zqset "writes the settings of zq.cfg into ZQ.EXE")
set(zq_summary_zqcheck "tells how zqset reads zq.cfg and what it would change")
set(zq_summary_zqdump "writes the settings inside a ZQ.EXE out as a zq.cfg")
set(zq_summary_zqcode "shows the key code of every key pressed")
set(zq_summary_padmode "switches three PC-98 keys between two assignments")
set(zq_summary_zqdisk "runs zqset, zqcheck and zqdump on the files inside a disk image")

# The Debian package: cpack in the build folder makes zqtools_VERSION_ARCH.deb.
set(zq_about_zqset "zqset writes the settings of zq.cfg into ZQ.EXE, in place.")
set(zq_about_zqcode "zqcode shows the key code of every key pressed, as zq.cfg takes it.")
set(zq_about_padmode "padmode switches three PC-98 keys between ESC sequences and their usual\ndata; on a host it keeps them in a key table file.")
set(zq_about_zqcheck "zqcheck tells what zqset makes of every line of zq.cfg, and what it\nwould change in ZQ.EXE.")
set(zq_about_zqdump "zqdump writes the settings inside a ZQ.EXE out as a zq.cfg.")
set(zq_about_zqdisk "zqdisk runs zqset, zqcheck and zqdump on the files inside an emulator's disk\nimage (raw, D88, FDI, HDI, NHD, PC-98 or PC/AT partitions), in place.")
set(zq_about "")
foreach(p ${ZQ_PROGRAMS})
  string(APPEND zq_about "\n${zq_about_${p}}")
endforeach()

set(ZQ_MAINTAINER "zqtools maintainers <maintainers@users.noreply.c-seed-762566ea.example>"
  CACHE STRING "The Debian package's maintainer: name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zqtools)
set(CPACK_PACKAGE_CONTACT ${ZQ_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZQ_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds that the programs need (the C library).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line is the synopsis, the others the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "configuration tools for ZQ, a file manager for the NEC PC-98
ZQ keeps its settings inside its own executable, ZQ.EXE. These programs,
built from the same sources for MS-DOS, are its tools on a POSIX host:${zq_about}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
