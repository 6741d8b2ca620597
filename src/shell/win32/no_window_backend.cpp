#include "shell/window/window_backend.hpp"

namespace quenro::shell {

Result<void> run_window_backend(AppContext, std::vector<Plugin>, CommandHandler, SetupHook) {
    return fail("this build has no window shell");
}

}  // namespace quenro::shell
