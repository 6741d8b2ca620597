/*
 * Builds the app's data path from the context's identifier; a failed base lookup passes through
 * unchanged.
 */
#include "shell/app_handle.hpp"

#include "platform/app_data.hpp"

namespace quenro::shell {

Result<std::filesystem::path> AppHandle::app_data_dir() const {
    auto base = platform::roaming_app_data_dir();
    if (!base) return base;
    return *base / context_->identity.identifier;
}

}  // namespace quenro::shell
