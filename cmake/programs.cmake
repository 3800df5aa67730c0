# zq_program(NAME COM_NAME COM_LIMIT sources and $<TARGET_OBJECTS:...>...): one program of
# the tree. The host build makes build/bin/NAME, installed to bin; the DOS build makes
# build-dos/bin/COM_NAME.COM, held to COM_LIMIT bytes (platform/dos); the fuzzing build none.
function(zq_program name com_name com_limit)
  if(ZQ_FUZZ)
    return()
  elseif(ZQ_DOS)
    dos_program(${com_name} ${com_limit} ${ARGN})
  else()
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE zq_headers plat_posix)
    # Linked statically: no loader work at start, which is most of a short run's time.
    target_link_options(${name} PRIVATE -static-pie)
    install(TARGETS ${name} RUNTIME DESTINATION bin)
  endif()
endfunction()
