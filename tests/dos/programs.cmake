# In the DOS build: the test-only programs, kept out of bin/. NAME.S gives test-bin/NAME.COM:
#   KEYS.COM    puts key presses into the BIOS keyboard buffer
#   DCHOOK.COM  runs PADMODE.COM under a recording INT DCh
#   COUNTRY.COM runs a program with DOS reporting country code 81
#   PROBE.COM   runs a program under critical errors, Ctrl-C and other DOS conditions
#   TIMER.COM   times a program or a plain read of a file in the emulated machine
set(link_script ${ZQ_DOS_LINK_SCRIPT})
set(test_bin ${CMAKE_BINARY_DIR}/test-bin)
foreach(name dchook keys country probe timer)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}.S)
  string(TOUPPER ${name} com)
  set(com ${test_bin}/${com}.COM)
  add_custom_command(OUTPUT ${com}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${test_bin}
    COMMAND ${DOS_AS} --32 -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${name}.o ${src}
    COMMAND ${DOS_LD} -m elf_i386 -nostdlib --no-warn-rwx-segments -T ${link_script}
      -o ${name}.elf ${name}.o
    COMMAND ${DOS_OBJCOPY} -O binary -j .text -j .rodata -j .data ${name}.elf ${com}
    DEPENDS ${src} ${CMAKE_CURRENT_SOURCE_DIR}/testprog.inc ${link_script})
  add_custom_target(${name} ALL DEPENDS ${com})
endforeach()

# LAYER.COM: the DOS layer's file and image calls, from C++ as the programs make them.
set(ZQ_COM_DIR ${test_bin})
dos_program(LAYER 16384 layer.cpp)
