#pragma once
#include "shell/invocation.hpp"

namespace quenro {

// The command table: answers true when `invocation` names one of the
// program's fifteen commands. The fourteen synchronous ones are then answered
// from the command thread, one at a time in arrival order; `oauth_login` from
// a task on the async runtime. An unknown name answers false after rejecting
// the invocation with the shell's not-found text (the invocation is ours once
// passed, so nobody else could answer it).
bool dispatch_command(shell::Invocation invocation);

}  // namespace quenro
