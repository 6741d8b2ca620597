#include "lib/dispatch_command.hpp"

namespace quenro {

bool dispatch_command(shell::Invocation) { return false; }

}  // namespace quenro
