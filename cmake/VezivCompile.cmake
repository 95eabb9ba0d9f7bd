# Compiler settings shared by every target of the tree.
#
# Product code (everything the installer links) is built without exceptions
# and RTTI: failures travel as results, and the Windows stub stays small. It
# runs on one thread, so function-local statics need no lock either.
# Tools and tests may use exceptions; they get veziv_tool_options instead.

add_library(veziv_warnings INTERFACE)
target_compile_options(veziv_warnings INTERFACE -Wall -Wextra)
if(VEZIV_WERROR)
  target_compile_options(veziv_warnings INTERFACE -Werror)
endif()

# The option lists are named so that the benchmarks can build the decoder
# exactly as the Windows stub ships it (tests/bench).
set(VEZIV_PRODUCT_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# Nothing unwinds through product code on Windows: no exceptions, no
# debugger-driven stack walks in the shipped stub.
set(VEZIV_WINDOWS_PRODUCT_CXX_OPTIONS -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-jump-tables -Oz)
# With these the linker drops whatever the stub does not call.
set(VEZIV_SIZE_BUILD_OPTIONS -ffunction-sections -fdata-sections)

add_library(veziv_product_options INTERFACE)
target_link_libraries(veziv_product_options INTERFACE veziv_warnings)
target_compile_options(veziv_product_options INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:${VEZIV_PRODUCT_CXX_OPTIONS}>")

if(WIN32)
  target_compile_options(veziv_product_options INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:${VEZIV_WINDOWS_PRODUCT_CXX_OPTIONS}>")
endif()

add_library(veziv_tool_options INTERFACE)
target_link_libraries(veziv_tool_options INTERFACE veziv_warnings)

if(VEZIV_SANITIZE)
  # vptr checks need RTTI, which product code is built without: tests calling
  # a virtual member of a product object would be reported falsely.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # A bare Windows has none of the MinGW runtime DLLs: link them in.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
endif()

if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  add_compile_options(${VEZIV_SIZE_BUILD_OPTIONS})
  add_link_options(-Wl,--gc-sections -s)
endif()

# veziv_add_library(NAME DIR [DEPS ...]): a product library made of every
# .cpp in DIR, so that adding a file needs no edit here.
function(veziv_add_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE veziv_product_options)
endfunction()
