# Instrumented builds: QUENRO_SANITIZE runs everything under AddressSanitizer
# and UndefinedBehaviorSanitizer (any finding ends the program); QUENRO_FUZZ
# adds libFuzzer's coverage feedback and the fuzz targets (clang only).
option(QUENRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUENRO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(QUENRO_SANITIZE)
  # Every UBSan check but "function": clang 14 cannot emit it for coroutines
  # ("Cannot represent a difference across sections"); and but "vptr": it
  # probes the object's memory through a pipe, so a process out of file
  # descriptors (which the control API's tests bring about on purpose) gets
  # "invalid vptr" for sound objects.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=function,vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUENRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUENRO_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
