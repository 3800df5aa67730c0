# zq_program(NAME COM_NAME COM_LIMIT sources and $<TARGET_OBJECTS:...>...): one program of
# the tree. The DOS build makes build-dos/bin/COM_NAME.COM, held to COM_LIMIT bytes
# (platform/dos); the fuzzing build none; the win64 build build-win64/bin/NAME.exe, linked
# statically by the toolchain file (nothing beside it at run time). The host build links
# each program twice from the same objects:
#   build/bin/NAME           statically linked: no loader work at start, which is most of a
#                            short run's time; the tests, the benchmarks and the portable
#                            tarball take these
#   build/lib/dynamic/NAME   linked dynamically against the C library, as a distribution
#                            ships programs: `cmake --install` and the Debian package take
#                            these (target NAME_dynamic). The CP932 tables are built in, so
#                            they need nothing else at run time.
function(zq_program name com_name com_limit)
  if(ZQ_FUZZ)
    return()
  endif()
  # Every program starts through the common start of cli/.
  list(APPEND ARGN $<TARGET_OBJECTS:cli>)
  if(ZQ_DOS)
    dos_program(${com_name} ${com_limit} ${ARGN})
    return()
  endif()
  if(WIN32)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE zq_headers plat_win32)
    install(TARGETS ${name} RUNTIME DESTINATION bin)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zq_headers plat_posix)
  target_link_options(${name} PRIVATE -static-pie)

  add_executable(${name}_dynamic ${ARGN})
  target_link_libraries(${name}_dynamic PRIVATE zq_headers plat_posix)
  # Full RELRO, as the distribution's hardening flags link programs.
  target_link_options(${name}_dynamic PRIVATE -Wl,-z,relro,-z,now)
  set_target_properties(${name}_dynamic PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/dynamic)
  # The compilers' names and versions are of no use in an installed program (dh_strip
  # drops them too).
  add_custom_command(TARGET ${name}_dynamic POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${name}_dynamic> VERBATIM)
  install(TARGETS ${name}_dynamic RUNTIME DESTINATION bin)
endfunction()
