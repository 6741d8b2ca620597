#include "host/exec.hpp"

namespace quenro {

Result<ExecOutput> host_exec(ExecInput) { return fail("host_exec: not available yet"); }

}  // namespace quenro
