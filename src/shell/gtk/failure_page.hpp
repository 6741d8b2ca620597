#pragma once
// The page the window falls back to when its page keeps dying: plain, in the
// app's colours, with one way forward. It needs nothing from the asset table
// or the network, so it shows whatever broke the app's page.

#include <string>

namespace quenro::shell::gtk {

// `product` names the program in the heading; "Try again" loads `app_page`.
std::string failure_page_html(const std::string& product, const std::string& app_page);

}  // namespace quenro::shell::gtk
