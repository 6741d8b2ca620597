# Some source files spend most of their compile time on the same library code:
# the control API's tests all instantiate Boost.Beast's HTTP reader and writer
# and Asio's coroutines through their shared support headers. Compiled as one
# file, a group parses those headers and generates that code once. (A
# precompiled header does not pay here: with GCC 12 it made every file slower,
# the light ones several times over, because each file then instantiates what
# the whole header needs.)
#
# quenro_compile_together(TARGET GROUP SOURCE...) compiles the named sources of
# TARGET as one file; its other sources, new ones too, compile one by one as
# before. The files of one group share one namespace: two of them must not
# both define the same name at file scope, in an unnamed namespace either (a
# clash shows as a redefinition error naming both files).
function(quenro_compile_together target group)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP ${group})
  if(MINGW)
    # A group's object file holds more sections than plain COFF allows.
    target_compile_options(${target} PRIVATE -Wa,-mbig-obj)
  endif()
endfunction()
