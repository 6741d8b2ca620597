#pragma once
// Starting a program that must outlive the request that started it (the
// system's URL handler, an update installer): no shell, its own session, the
// null device for its standard streams and none of our file descriptors.

#include <string>
#include <vector>

#include "common/result.hpp"

namespace quenro::shell {

// `program` is a path, or a bare name looked up on PATH. The child is reaped
// on the async runtime's blocking pool once it ends, so it never lingers as a
// zombie; answers once it has started.
Result<void> launch_detached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace quenro::shell
