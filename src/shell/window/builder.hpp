#pragma once
// The window shell's application builder: plug-ins, one command handler, one
// setup hook, then build from the context and run the event loop of the
// window backend this build links.

#include <vector>

#include "common/result.hpp"
#include "shell/context.hpp"
#include "shell/invocation.hpp"
#include "shell/plugin.hpp"

namespace quenro::shell {

class Builder {
public:
    Builder& plugin(Plugin plugin);
    Builder& invoke_handler(CommandHandler handler);
    Builder& setup(SetupHook hook);

    // Builds the shell from the context and runs its event loop on the calling
    // (main) thread. Ends the process itself when the loop finishes; answers
    // only when the shell could not be built.
    Result<void> run(AppContext context);

private:
    std::vector<Plugin> plugins_;
    CommandHandler handler_;
    SetupHook setup_;
};

}  // namespace quenro::shell
