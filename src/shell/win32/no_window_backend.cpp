#include "shell/window/window_backend.hpp"

namespace quenro::shell {

Result<void> run_window_backend(AppContext, std::vector<Plugin>, CommandHandler, SetupHook) {
    // No WebView2 SDK can be had for this build, and we write no copy of it.
    return fail("this build has no web view (WebView2 is not part of the windows build)");
}

}  // namespace quenro::shell
