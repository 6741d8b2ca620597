#pragma once
// The app's own origin, "quenro://app", served from the embedded asset table.

#include <webkit/webkit.h>

#include <memory>

#include "shell/context.hpp"

namespace quenro::shell::gtk {

inline constexpr const char* kAppScheme = "quenro";

// Registers the scheme on `web_context` as secure (so storage, crypto and
// module scripts work as on https) and CORS-enabled. `context` must outlive
// the web context, which in this program is the whole process.
void register_app_scheme(WebKitWebContext* web_context, std::shared_ptr<const AppContext> context);

}  // namespace quenro::shell::gtk
