#pragma once
// The native end of the page's command interface: receives calls from the
// isolated relay, refuses everything that is not the app's own page, routes
// program commands to the command handler and plug-in calls through the
// capability set to their plug-in, and carries answers back to the relay of
// the page that called, by the call's id. Nothing of the page's script engine
// is kept while a command runs.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/invocation.hpp"
#include "shell/plugin.hpp"

namespace quenro::shell::gtk {

// Which call an answer is for: the calling relay's mark of its page and the
// page's id of the call.
struct CallAddress {
    std::string page;
    std::uint64_t id = 0;
};

class PageCommandInterface {
public:
    PageCommandInterface(std::shared_ptr<const AppHandle> app, std::vector<Plugin> plugins, CommandHandler handler,
                  std::string window_label);
    PageCommandInterface(const PageCommandInterface&) = delete;
    PageCommandInterface& operator=(const PageCommandInterface&) = delete;

    // Registers the isolated message handler and the page scripts (ours, then
    // each plug-in's) on the manager the web view is created with.
    void install(WebKitUserContentManager* manager);

    // The window and view whose page may call. Until then every call is refused.
    void attach(GtkWindow* window, WebKitWebView* view);

private:
    static void on_message(WebKitUserContentManager*, JSCValue* value, gpointer self);
    void receive(JSCValue* value);
    Responder responder_for(CallAddress address);
    void send_answer(const CallAddress& address, bool ok, const std::string& json_text);
    void call_program_command(std::string name, Arguments arguments, Responder responder);
    void call_plugin(const std::string& page, const std::string& name, Arguments arguments, Responder responder);
    ProgressSend open_progress_stream(const std::string& page, const nlohmann::json& argument);
    void send_progress(const std::string& page, std::uint64_t id, const std::string& json_text);
    void deliver_to_relay(const std::string& page, std::string_view event, const std::string& detail);
    bool page_is_app_page() const;

    std::shared_ptr<const AppHandle> app_;
    std::vector<Plugin> plugins_;
    CommandHandler handler_;
    std::string window_label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

}  // namespace quenro::shell::gtk
