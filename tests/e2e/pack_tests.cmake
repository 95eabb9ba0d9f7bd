# veziv-pack round trips and refusals (native only: they drive the host's
# file system through the POSIX back end).
if(NOT WIN32)
  find_package(Python3 3.8 REQUIRED COMPONENTS Interpreter)
  # Installers are packed behind the native build of the installer (and
  # behind made 32-bit Windows stubs); build refuses any other stub.
  set(pack_stub_args --stub $<TARGET_FILE:setup>)
  add_test(NAME e2e.pack_roundtrip
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/pack_roundtrip.py
                   --pack $<TARGET_FILE:veziv-pack> ${pack_stub_args})
  add_test(NAME e2e.pack_refusals
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/pack_refusals.py
                   --pack $<TARGET_FILE:veziv-pack> ${pack_stub_args})
  set_tests_properties(e2e.pack_roundtrip e2e.pack_refusals PROPERTIES LABELS e2e TIMEOUT 300)
endif()

# The native installer installs the sample payload silently (own block).
if(NOT WIN32 AND TARGET setup)
  add_test(NAME e2e.native_install
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/native_install.py
                   --pack $<TARGET_FILE:veziv-pack> --stub $<TARGET_FILE:setup>
                   --payload ${PROJECT_SOURCE_DIR}/examples/payload
                   --make-prefix ${PROJECT_SOURCE_DIR}/tests/wine/make-prefix)
  set_tests_properties(e2e.native_install PROPERTIES LABELS e2e TIMEOUT 600)
endif()
