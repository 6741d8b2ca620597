#pragma once
#include "shell/invocation.hpp"

namespace quenro {

// The command table: answers true when `invocation` names one of the
// program's fifteen commands, having taken it. The fourteen synchronous ones
// are then answered from the command thread, one at a time in arrival order;
// `oauth_login` from a task on the async runtime. An unknown name answers
// false and leaves the invocation as it was, for the shell's not-found answer.
bool dispatch_command(shell::Invocation&& invocation);

}  // namespace quenro
