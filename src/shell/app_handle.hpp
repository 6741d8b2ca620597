#pragma once
// The shell's application handle, as commands and the setup hook see it.

#include <filesystem>
#include <memory>

#include "common/result.hpp"
#include "shell/context.hpp"

namespace quenro::shell {

class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<const AppContext> context) : context_(std::move(context)) {}

    const AppContext& context() const { return *context_; }

    // The per-app data directory: the roaming application-data folder joined
    // with the identifier, or the resolver's text of why the folder cannot be resolved.
    Result<std::filesystem::path> app_data_dir() const;

private:
    std::shared_ptr<const AppContext> context_;
};

}  // namespace quenro::shell
