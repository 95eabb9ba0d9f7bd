# Prints the size of the stub after a build, whole and without its resources
# (the figure we hold below 89 KiB), so that growth shows at once.
# -DFILE=<executable> -DOBJDUMP=<objdump of the toolchain>
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
set(rsrc 0)
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -h "${FILE}" OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.rsrc +([0-9a-f]+)")
    math(EXPR rsrc "0x${CMAKE_MATCH_1}")
  endif()
endif()
math(EXPR code "${size} - ${rsrc}")
math(EXPR kib "(${size} + 1023) / 1024")
math(EXPR code_kib "(${code} + 1023) / 1024")
message(STATUS "${name}: ${size} bytes (${kib} KiB); without resources ${code} bytes (${code_kib} KiB)")
