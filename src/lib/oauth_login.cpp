#include "lib/oauth_login.hpp"

#include <future>
#include <system_error>
#include <thread>

namespace quenro {

Result<std::string> oauth_login(const std::string& server, const std::string& provider, const SignInSetup& setup) {
    std::promise<Result<std::string>> sender;
    auto receiver = sender.get_future();
    std::jthread listener;
    try {
        listener = std::jthread(sign_in_listener_thread, std::move(sender), server, provider, setup);
    } catch (const std::system_error& error) {
        return fail(std::string("could not start the sign-in listener thread: ") + error.what());
    }
    try {
        return receiver.get();
    } catch (const std::future_error&) {
        return fail("channel error: receiving on a closed channel");
    }
}

}  // namespace quenro
