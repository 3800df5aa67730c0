# Prints a .COM program's size at build time and fails the build when it is over its limit.
# The program is then removed with its ELF file, so that the next build links and checks it
# again instead of finding it up to date.
file(SIZE ${COM} size)
get_filename_component(name ${COM} NAME)
math(EXPR kib_tenths "${size} * 10 / 1024")
math(EXPR whole "${kib_tenths} / 10")
math(EXPR tenth "${kib_tenths} % 10")
if(size GREATER LIMIT)
  file(REMOVE ${COM} ${ELF})
  message(FATAL_ERROR "${name}: ${size} bytes (${whole}.${tenth} KiB), over its limit of ${LIMIT} bytes")
endif()
message(STATUS "${name}: ${size} bytes (${whole}.${tenth} KiB), limit ${LIMIT}")
