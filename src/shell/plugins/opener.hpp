#pragma once
// The opener plug-in: hands mail, telephone and web addresses to the system's
// default handler, and turns the page's new-window link clicks into that.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "shell/plugin.hpp"

namespace quenro {

shell::Plugin make_opener_plugin();

// Whether `address` matches one of the scope's patterns ("*" stands for any
// run of characters; everything else is compared exactly).
bool opener_scope_allows(const std::vector<std::string>& scope, std::string_view address);

// Hands `address` to the system's default handler (the default browser for
// web addresses) when the scope allows it; else, or when the handler cannot
// be started, the text that says why. The address itself is never part of
// that text: it may carry tokens.
Result<void> open_with_default_handler(const std::vector<std::string>& scope, const std::string& address);

}  // namespace quenro
