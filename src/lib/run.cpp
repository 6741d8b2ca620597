#include "lib/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app_context.hpp"
#include "embedded_assets.hpp"
#include "host/credential_objects.hpp"
#include "lib/dispatch_command.hpp"
#include "lib/setup_hook.hpp"
#include "platform/thread.hpp"
#include "shell/window/builder.hpp"
#ifndef _WIN32
#include "shell/plugins/opener.hpp"
#include "shell/plugins/updater.hpp"
#endif

namespace quenro {

namespace {

// The context is one long pass over many temporaries; the main thread's 1 MiB
// is not enough for it.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr const char* kContextThreadName = "gen-app-context";

// Runs the factory on the context thread. An exception there is that thread's
// fatal error: reported on the spot, and the context stays absent.
std::optional<shell::AppContext> build_context_on_thread(const ContextFactory& factory,
                                                         shell::EmbeddedAssetTable table) {
    std::optional<shell::AppContext> context;
    auto started = platform::run_on_new_thread(kContextThreadName, kContextStackBytes, [&] {
        try {
            context.emplace(factory(std::move(table)));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "fatal error on thread '%s': %s\n", kContextThreadName, error.what());
        } catch (...) {
            std::fprintf(stderr, "fatal error on thread '%s': unknown failure\n", kContextThreadName);
        }
    });
    if (!started) fatal_error("unable to create thread with 8MiB stack: " + started.error());
    return context;
}

}  // namespace

void fatal_error(const std::string& message) {
    std::fprintf(stderr, "fatal error: %s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

void run() { run_with(app_context); }

void run_with(ContextFactory factory) {
    // Before any tool call can move them: the key folders are known by what
    // they are from the start.
    remember_home_credential_objects();
    shell::Builder builder;
#ifndef _WIN32
    // The windows build has no web view that could call them, and the two
    // stand on the posix launcher and libsodium, which that build lacks.
    builder.plugin(make_opener_plugin()).plugin(make_updater_plugin());
#endif
    builder.invoke_handler(dispatch_command).setup(setup_control_services);

    auto context = build_context_on_thread(factory, embedded_asset_table());
    if (!context) {
        std::fprintf(stderr, "the generated application context failed during its creation\n");
        std::fflush(stderr);
        std::_Exit(101);
    }

    auto ran = builder.run(std::move(*context));
    if (!ran) fatal_error("error while running the Quenro window shell: " + ran.error());
    // The shell ends the process itself; getting here means it returned without saying why.
    fatal_error("error while running the Quenro window shell: its event loop returned");
}

}  // namespace quenro
