#include "lib/setup_hook.hpp"

namespace quenro {

void setup_control_services(const shell::AppHandle&) {}

}  // namespace quenro
