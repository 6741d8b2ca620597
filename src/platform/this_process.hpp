#pragma once
// Facts about the running process that the platforms expose differently.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenro::platform {

// The variable's value as UTF-8 when it is set and valid Unicode (valid UTF-8
// on linux, well-formed UTF-16 on windows); none otherwise.
std::optional<std::string> unicode_env_var(std::string_view name);

std::uint32_t this_process_id();

}  // namespace quenro::platform
