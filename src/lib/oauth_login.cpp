#include "lib/oauth_login.hpp"

namespace quenro {

Result<std::string> oauth_login(const std::string&, const std::string&) { return fail("oauth_login: not available yet"); }

}  // namespace quenro
