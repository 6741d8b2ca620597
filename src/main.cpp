// The executable's entry: names the main thread and hands over to the start
// routine, which never returns; any fatal error that reaches here ends the
// process with status 101.

#include <exception>
#include <string>

#include "lib/run.hpp"
#include "platform/thread.hpp"

namespace quenro {

int program_main(int argc, char** argv) {
    (void)argc;
    (void)argv;  // the shell reads its own arguments ("--automation")
    platform::name_main_thread("main");
    try {
        run();
    } catch (const std::exception& error) {
        fatal_error(error.what());
    } catch (...) {
        fatal_error("unknown failure during start-up");
    }
}

}  // namespace quenro

int main(int argc, char** argv) { return quenro::program_main(argc, argv); }
