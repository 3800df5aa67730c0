# The DOS build's programs: each program's objects and the DOS layer, linked at 0100h by
# platform/dos/link.ld into an ELF file and cut down to a flat .COM image in bin/.
set(ZQ_DOS_LINK_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/link.ld)
# The start-up code first, then the rest of the DOS layer that is written in assembly.
set(ZQ_DOS_ASM_OBJECTS ${CMAKE_BINARY_DIR}/platform/dos/crt0.o ${CMAKE_BINARY_DIR}/platform/dos/image.o
  ${CMAKE_BINARY_DIR}/platform/dos/file.o)
string(JOIN " " asm_objects ${ZQ_DOS_ASM_OBJECTS})
set(ZQ_COM_DIR ${CMAKE_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${ZQ_COM_DIR})

# --gc-sections drops what a program does not call. The driver runs the link-time
# optimisation with the compile flags.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> -nostdlib -static -no-pie -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none -Wl,-T,${ZQ_DOS_LINK_SCRIPT} -Wl,-Map,<TARGET>.map ${asm_objects} <OBJECTS> -o <TARGET>")

# dos_program(NAME LIMIT sources...): NAME.COM in bin/, its size printed at build time; the
# build fails when it is over LIMIT bytes.
function(dos_program name limit)
  add_executable(${name}_elf ${ARGN} $<TARGET_OBJECTS:dos_runtime>)
  target_link_libraries(${name}_elf PRIVATE zq_headers)
  add_dependencies(${name}_elf dos_asm)
  set_target_properties(${name}_elf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    LINK_DEPENDS "${ZQ_DOS_LINK_SCRIPT};${ZQ_DOS_ASM_OBJECTS}")
  add_custom_command(TARGET ${name}_elf POST_BUILD
    COMMAND ${DOS_OBJCOPY} -O binary -j .text -j .rodata -j .data $<TARGET_FILE:${name}_elf>
      ${ZQ_COM_DIR}/${name}.COM
    COMMAND ${CMAKE_COMMAND} -DCOM=${ZQ_COM_DIR}/${name}.COM -DELF=$<TARGET_FILE:${name}_elf> -DLIMIT=${limit}
      -P ${CMAKE_SOURCE_DIR}/cmake/report-size.cmake
    VERBATIM)
endfunction()
