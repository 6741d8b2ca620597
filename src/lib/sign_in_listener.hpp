#pragma once
// The loopback half of browser sign-in: a listener on 127.0.0.1 that the
// service sends the browser back to, with the outcome in the request's query.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>

#include "common/result.hpp"

namespace quenro {

// Connections the listener reads at once. Each costs its socket, a read
// buffer and at most a request line (about 12 KiB in all), so 256 of them
// hold 3 MiB at worst and leave most of the common limit of 1,024 file
// handles to the rest of the program. More than that are not left waiting in
// the backlog, where the browser's own connection would queue behind them:
// the oldest connection that has not sent a whole head makes room for each
// new one.
inline constexpr std::size_t kSignInConnectionsAtOnce = 256;

// Everything about one sign-in that is not the user's choice. Tests replace
// the browser and shorten the bounds; the program uses the defaults.
struct SignInSetup {
    std::uint16_t port = 19285;
    // Enough for the provider's own sign-in pages, yet the port and the
    // waiting command are not held forever when the browser never returns.
    std::chrono::milliseconds callback_bound = std::chrono::minutes(5);
    // A connection that sends nothing soon, or does not send its whole
    // request head soon, is not a browser's return (browsers also open
    // connections ahead of time that stay silent): it is closed while the
    // wait goes on. Both count from the connection's arrival.
    std::chrono::milliseconds first_byte_bound = std::chrono::seconds(2);
    std::chrono::milliseconds request_head_bound = std::chrono::seconds(10);
    std::function<Result<void>(const std::string& address)> open_browser;  // empty: the default browser
};

// Binds the listener, opens the provider's sign-in page and waits for the
// callback, taking connections until one carries it; every other request is
// refused with a page of its own. Answers the token or an error text. The
// port is free again when this returns, on every path.
Result<std::string> loopback_sign_in(const std::string& server, const std::string& provider,
                                     const SignInSetup& setup = {});

// The body of a sign-in's own thread: runs loopback_sign_in and sends its
// result once through `sender`. Should it end without a result, the sender
// goes away unsent and the receiver sees a closed channel.
void sign_in_listener_thread(std::promise<Result<std::string>> sender, std::string server, std::string provider,
                             SignInSetup setup);

}  // namespace quenro
