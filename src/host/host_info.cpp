#include "host/host_info.hpp"

namespace quenro {

HostInfo host_info() { return HostInfo{}; }

}  // namespace quenro
