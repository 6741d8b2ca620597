#pragma once
// An environment variable read for showing: set-but-empty stays distinct from
// unset, and characters that cannot be represented become U+FFFD rather than
// making the value disappear. Read afresh at every call.

#include <optional>
#include <string>
#include <string_view>

namespace quenro::platform {

std::optional<std::string> env_var_text(std::string_view name);

}  // namespace quenro::platform
