#include "shell/app_handle.hpp"

#include "platform/app_data.hpp"

namespace quenro::shell {

std::optional<std::filesystem::path> AppHandle::app_data_dir() const {
    auto base = platform::roaming_app_data_dir();
    if (!base) return std::nullopt;
    return *base / context_->identity.identifier;
}

}  // namespace quenro::shell
