#pragma once
// What a web view does for a desktop program without being asked, and which
// WebKitGTK leaves to its embedder: where the page's new windows go, which
// capture devices the page may have, what happens when the page's process
// dies, and how script dialogs are titled. Every policy of the view is here,
// one handler each, so another platform's backend has one list to match.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "shell/context.hpp"

namespace quenro::shell::gtk {

class ViewPolicies {
public:
    // `app_page` is the address the window shows at start ("quenro://app/index.html").
    // `mock_capture_devices` gives the page the engine's made-up microphone
    // and screen instead of the real ones; only the end-to-end tests ask for it.
    ViewPolicies(std::shared_ptr<const AppContext> context, std::string app_page, bool mock_capture_devices);
    ViewPolicies(const ViewPolicies&) = delete;
    ViewPolicies& operator=(const ViewPolicies&) = delete;

    // Connects every policy to `view`, which must outlive this object's use
    // of it (in this program both live as long as the window).
    void attach(WebKitWebView* view);

private:
    void enable_media_capture();
    static WebKitWebView* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);

    void open_elsewhere(WebKitNavigationAction* action) const;
    // "microphone" or "display" when the app's page may have it, else null.
    const char* capture_kind(WebKitUserMediaPermissionRequest* request) const;
    void recover_from_dead_page(WebKitWebProcessTerminationReason reason);
    void show_failure_page();
    void title_dialog_widgets() const;

    std::shared_ptr<const AppContext> context_;
    std::string app_page_;
    bool mock_capture_devices_;
    WebKitWebView* view_ = nullptr;
    // Monotonic microseconds; 0 for never.
    gint64 last_recovery_load_ = 0;
    gint64 failure_page_shown_ = 0;
    bool showing_failure_page_ = false;
};

}  // namespace quenro::shell::gtk
