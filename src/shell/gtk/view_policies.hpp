#pragma once
// What a web view does for a desktop program without being asked, and which
// WebKitGTK leaves to its embedder: where the window may go, where the page's
// new windows go, which capture devices the page may have, what happens when
// the page's process dies, and how script dialogs are titled. Every policy of
// the view is here, one handler each, so another platform's backend has one
// list to match.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <deque>
#include <memory>
#include <string>

#include "shell/context.hpp"
#include "shell/gtk/launch_limiter.hpp"
#include "shell/gtk/page_process_guard.hpp"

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
    // of it (in this program both live as long as the window). Call it just
    // before the view's first load.
    void attach(WebKitWebView* view);

private:
    void enable_media_capture();
    void watch_user_gestures();
    static gboolean on_input(GtkEventControllerLegacy*, GdkEvent* event, gpointer self);
    static WebKitWebView* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError*, gpointer self);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);

    // Hands `uri` to the system's handler for the user's own action, when it
    // is a web, mail or telephone address and the launch limit allows.
    void open_for_user(const char* uri);
    void open_elsewhere(WebKitNavigationAction* action);
    gboolean decide_navigation(WebKitPolicyDecision* decision);
    gboolean decide_response(WebKitPolicyDecision* decision);
    // The window's own page may show this address.
    bool stays_in_window(const char* uri) const;
    // A navigation that was not followed, whose address goes to the system's
    // handler when the user's click started it.
    void leave_to_system(const char* uri);
    // "microphone" or "display" when the app's page may have it, else null.
    const char* capture_kind(WebKitUserMediaPermissionRequest* request) const;
    void recover_from_dead_page(WebKitWebProcessTerminationReason reason);
    void load_app_page();
    void show_failure_page();
    // A page process died before the engine knew it: the engine would wait
    // for it for ever.
    void abandon_page_start();
    void title_dialog_widgets() const;

    std::shared_ptr<const AppContext> context_;
    std::string app_page_;
    bool mock_capture_devices_;
    WebKitWebView* view_ = nullptr;
    LaunchLimiter launches_;
    // Web addresses whose navigation a user's action started, until the
    // engine says whether it is the window's own: only the response tells a
    // navigation of the window from one of a frame.
    std::deque<std::string> clicked_;
    PageProcessGuard page_starts_;
    // Monotonic microseconds; 0 for never.
    gint64 last_recovery_load_ = 0;
    bool showing_failure_page_ = false;
};

}  // namespace quenro::shell::gtk
