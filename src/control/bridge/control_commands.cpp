#include "control/bridge/control_commands.hpp"

namespace quenro {

ControlStatus control_status(const shell::AppHandle&) { return ControlStatus{}; }

Result<void> control_connect(const shell::AppHandle&, std::string, std::string, std::string,
                             std::optional<nlohmann::json>) {
    return fail("control_connect: not available yet");
}

}  // namespace quenro
