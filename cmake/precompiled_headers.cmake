# Most of the build's compile time went into parsing the same library headers
# (Boost.Asio and Beast, the JSON library, the standard library, GoogleTest)
# in every source file again. A target that calls one of these functions
# parses them once, into a precompiled header, and each of its source files
# starts from that. A new target calls one of them beside its
# target_link_libraries: quenro_precompile_headers for a library or program of
# several source files, quenro_reuse_precompiled_headers for a one-file
# program whose compile settings are those of the portable core (its
# benchmarks and fuzz targets), which then needs no header of its own.
option(QUENRO_PCH "Precompile the library headers most source files include" ON)

set(QUENRO_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <filesystem>
  <fstream> <functional> <future> <memory> <mutex> <optional> <random> <span>
  <string> <string_view> <system_error> <thread> <utility> <variant> <vector>
  <nlohmann/json.hpp>
  <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp> <boost/asio/detached.hpp>
  <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/post.hpp>
  <boost/asio/steady_timer.hpp> <boost/asio/use_awaitable.hpp> <boost/asio/write.hpp>
  <boost/beast/core/flat_buffer.hpp> <boost/beast/core/tcp_stream.hpp>
  <boost/beast/http/empty_body.hpp> <boost/beast/http/read.hpp>
  <boost/beast/http/string_body.hpp> <boost/beast/http/write.hpp>)
set(QUENRO_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h>)

# quenro_precompile_headers(TARGET [TESTS]): TESTS adds GoogleTest and GoogleMock.
function(quenro_precompile_headers target)
  if(NOT QUENRO_PCH)
    return()
  endif()
  set(headers ${QUENRO_PCH_HEADERS})
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers ${QUENRO_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# quenro_reuse_precompiled_headers(TARGET FROM): TARGET's compile settings
# must be FROM's, or the compiler refuses (clang) or ignores (gcc) the header.
function(quenro_reuse_precompiled_headers target from)
  if(QUENRO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
