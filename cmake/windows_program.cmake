# The windows program, quenro.exe: the start routine and the application
# context like the linux program, the executable's resources (icon, version
# block, manifest), and the graphical subsystem, so it opens no console. The
# build has no web view, so the shell cannot be built and the program ends at
# that step; the context carries no front end (nothing could show it).
enable_language(RC)

add_library(quenro_context STATIC
  config/app_context.cpp
  config/capabilities.cpp
  config/default_window_icon.cpp
  config/windows/no_embedded_assets.cpp)
target_include_directories(quenro_context PUBLIC config)
target_compile_definitions(quenro_context PRIVATE
  QUENRO_APP_VERSION="${QUENRO_APP_VERSION}"
  QUENRO_SERVICE_URL="${QUENRO_SERVICE_URL}"
  QUENRO_UPDATE_PUBKEY="${QUENRO_UPDATE_PUBKEY}")
target_link_libraries(quenro_context PUBLIC quenro_core)

add_library(quenro_start STATIC src/lib/run.cpp)
target_link_libraries(quenro_start PUBLIC quenro_core quenro_context quenro_window)

set(QUENRO_ICON_FILE "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(QUENRO_MANIFEST_FILE "${CMAKE_SOURCE_DIR}/config/windows/quenro.manifest")
configure_file(config/windows/quenro.rc.in "${CMAKE_BINARY_DIR}/quenro.rc" @ONLY)
set_source_files_properties("${CMAKE_BINARY_DIR}/quenro.rc" PROPERTIES
  OBJECT_DEPENDS "${QUENRO_ICON_FILE};${QUENRO_MANIFEST_FILE}")

add_executable(quenro WIN32 src/main.cpp "${CMAKE_BINARY_DIR}/quenro.rc")
target_link_libraries(quenro PRIVATE quenro_start)
# The system's usual 1 MiB main-thread stack (mingw's default is 2 MiB); the
# context is built on a thread of its own with eight times that.
target_link_options(quenro PRIVATE -Wl,--stack,1048576)

# Its test runs the built program under Wine and reads its resources back.
include(GoogleTest)
add_executable(quenro_program_tests tests/program/windows_program_test.cpp)
target_include_directories(quenro_program_tests PRIVATE src tests)
target_link_libraries(quenro_program_tests PRIVATE quenro_core GTest::gtest_main version)
add_dependencies(quenro_program_tests quenro)
gtest_discover_tests(quenro_program_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
