#pragma once
#include "host/records.hpp"

namespace quenro {

// This computer's platform, host name, system version and home folder; never fails.
HostInfo host_info();

}  // namespace quenro
