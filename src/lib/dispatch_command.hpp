#pragma once
#include "shell/invocation.hpp"

namespace quenro {

// The command table: answers true when `invocation` names one of the
// program's commands (and then answers it, now or from a task).
bool dispatch_command(shell::Invocation invocation);

}  // namespace quenro
