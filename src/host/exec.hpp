#pragma once
#include "common/result.hpp"
#include "host/records.hpp"

namespace quenro {

// Runs `input.command` in the platform's shell with a time-out and capped output.
Result<ExecOutput> host_exec(ExecInput input);

}  // namespace quenro
