#include "shell/gtk/view_policies.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "shell/gtk/failure_page.hpp"
#include "shell/gtk/plugin_gate.hpp"
#include "shell/plugins/opener.hpp"

namespace quenro::shell::gtk {

namespace {

// A page process that dies again this soon after we replaced it would only
// die again: the window shows the failure page instead of loading the app
// over and over.
constexpr gint64 kQuickRepeatMicroseconds = 60 * G_TIME_SPAN_SECOND;

// What the engine writes above every script dialog, followed by the page's address.
constexpr std::string_view kEngineDialogTitle = "JavaScript - ";

// The engine's permission request does not say which document asks, and a
// framed page of another origin may ask while the app's page is on top. So
// the app's page counts its own unanswered asks, in a script of its top
// document that no other origin can reach, and the window grants a device
// only while the app's page itself is waiting for one of that kind.
// The counting functions go on the prototype: the engine drops the script
// object behind navigator.mediaDevices once nothing refers to it, and with it
// anything set on that object, after which every ask would be refused.
constexpr const char* kCaptureAskScript = R"JS((() => {
  const devices = window.MediaDevices?.prototype;
  const waiting = { microphone: 0, display: 0 };
  if (devices) {
    for (const [name, kind] of [["getUserMedia", "microphone"], ["getDisplayMedia", "display"]]) {
      const ask = devices[name];
      if (typeof ask !== "function") continue;
      devices[name] = function (...args) {
        waiting[kind]++;
        let answered = false;
        const answer = () => { if (!answered) { answered = true; waiting[kind]--; } };
        try {
          const call = ask.apply(this, args);
          call.then(answer, answer);
          return call;
        } catch (error) {
          answer();
          throw error;
        }
      };
    }
  }
  Object.defineProperty(window, "__quenroWaitsForCapture", { value: (kind) => waiting[kind] > 0 });
})();)JS";

const char* termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended";
    }
    return "ended";
}

// What an address is to the window, by its scheme.
enum class Destination { app, frame_content, web, handler, refused };

// How many clicked web addresses are remembered until their navigation is
// decided; a page cannot make the list grow.
constexpr std::size_t kRememberedClicks = 8;

Destination destination_of(const char* uri) {
    if (is_app_page(uri)) return Destination::app;
    const char* scheme = g_uri_peek_scheme(uri);  // lower case, interned
    if (!scheme) return Destination::refused;
    const std::string_view name = scheme;
    if (name == "http" || name == "https") return Destination::web;
    if (name == "mailto" || name == "tel") return Destination::handler;
    // What frames show without a server: blank and inline documents.
    if (name == "about" || name == "data" || name == "blob") return Destination::frame_content;
    return Destination::refused;
}

// Test-only seam: the end-to-end tests read what the dialog shows, every
// text of the view's widgets, one a line. Inert unless the variable is set.
void append_label_texts(GtkWidget* widget, std::ofstream& out) {
    if (GTK_IS_LABEL(widget)) out << "label: " << gtk_label_get_text(GTK_LABEL(widget)) << "\n";
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        append_label_texts(child, out);
}

void record_dialog_for_tests(GtkWidget* view) {
    const char* marker = std::getenv("QUENRO_TEST_DIALOG_MARKER");
    if (!marker || !*marker) return;
    std::ofstream out(marker, std::ios::app);
    out << "dialog\n";
    append_label_texts(view, out);
}

// Only the dialog's title: the page's message may say anything, "JavaScript - " included.
void retitle_labels(GtkWidget* widget, const std::string& title) {
    if (GTK_IS_LABEL(widget) && gtk_widget_has_css_class(widget, "title") &&
        std::string_view(gtk_label_get_text(GTK_LABEL(widget))).starts_with(kEngineDialogTitle))
        gtk_label_set_text(GTK_LABEL(widget), title.c_str());
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        retitle_labels(child, title);
}

}  // namespace

ViewPolicies::ViewPolicies(std::shared_ptr<const AppContext> context, std::string app_page, bool mock_capture_devices)
    : context_(std::move(context)),
      app_page_(std::move(app_page)),
      mock_capture_devices_(mock_capture_devices),
      page_starts_([this] { abandon_page_start(); }) {}

void ViewPolicies::attach(WebKitWebView* view) {
    view_ = view;
    enable_media_capture();
    const char* app_pages[] = {"quenro://app/*", nullptr};
    WebKitUserScript* asks = webkit_user_script_new(kCaptureAskScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), asks);
    webkit_user_script_unref(asks);
    watch_user_gestures();
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    page_starts_.attach(webkit_web_view_get_context(view));
}

// The composer's voice input and screen recorder need media streams and
// display capture, which this engine leaves off unless asked. Its media
// recorder is on already, but records only with GStreamer's "bad" plug-ins
// installed (a transcoding bin and an AAC encoder for its default audio/mp4).
void ViewPolicies::enable_media_capture() {
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view name = webkit_feature_get_identifier(feature);
        // The made-up devices are granted without asking unless told to ask,
        // and the tests want the answer this program gives real ones.
        if (name == "ScreenCapture" || (mock_capture_devices_ && name == "MockCaptureDevicesPrompt"))
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
    if (mock_capture_devices_) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
}

// The engine says whether a navigation came from a user's action, but not
// which action: the window counts the presses it delivers itself, so that one
// click lets the page open one address.
void ViewPolicies::watch_user_gestures() {
    GtkEventController* presses = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
    g_signal_connect(presses, "event", G_CALLBACK(on_input), this);
    gtk_widget_add_controller(GTK_WIDGET(view_), presses);
}

gboolean ViewPolicies::on_input(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
    switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN: static_cast<ViewPolicies*>(self)->launches_.note_gesture(); break;
    default: break;
    }
    return GDK_EVENT_PROPAGATE;
}

void ViewPolicies::open_for_user(const char* uri) {
    const auto& scope = context_->capabilities.opener_scope;
    if (!uri || !opener_scope_allows(scope, uri) || !launches_.take(g_get_monotonic_time())) return;
    // A handler that cannot start is not an error of the page's, and the
    // page has nobody to tell: nothing happens.
    (void)open_with_default_handler(scope, uri);
}

// New windows: the view is the program's only one, so what the page or one of
// its frames wants in a new window goes to the system's handler when the user
// asked for it and it is a web, mail or telephone address, and nowhere
// otherwise; the view itself stays where it is.
void ViewPolicies::open_elsewhere(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (request && webkit_navigation_action_is_user_gesture(action)) open_for_user(webkit_uri_request_get_uri(request));
}

WebKitWebView* ViewPolicies::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<ViewPolicies*>(self)->open_elsewhere(action);
    return nullptr;
}

gboolean ViewPolicies::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) {
    auto* policies = static_cast<ViewPolicies*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        policies->open_elsewhere(
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: return policies->decide_navigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: return policies->decide_response(decision);
    }
    return FALSE;
}

// The window stays on the app's origin. A navigation decision does not say
// whether it is the window's or a frame's, and the service's frames go
// wherever their pages link, so web addresses are let through here and a
// navigation of the window itself is stopped at its response, before
// anything of it shows. Mail and telephone addresses never load in a view:
// a click on one goes to the system's handler, as a browser's would.
gboolean ViewPolicies::decide_navigation(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const bool clicked = webkit_navigation_action_is_user_gesture(action);
    switch (uri ? destination_of(uri) : Destination::refused) {
    case Destination::app:
    case Destination::frame_content: return FALSE;
    case Destination::web:
        if (clicked) {
            if (clicked_.size() == kRememberedClicks) clicked_.pop_front();
            clicked_.emplace_back(uri);
        }
        return FALSE;
    case Destination::handler:
        if (clicked) open_for_user(uri);
        break;
    case Destination::refused: break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean ViewPolicies::decide_response(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri && stays_in_window(uri)) return FALSE;
    leave_to_system(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

bool ViewPolicies::stays_in_window(const char* uri) const {
    return is_app_page(uri) || (showing_failure_page_ && std::string_view(uri) == "about:blank");
}

void ViewPolicies::leave_to_system(const char* uri) {
    if (!uri) return;
    for (auto at = clicked_.begin(); at != clicked_.end(); ++at) {
        if (*at != uri) continue;
        clicked_.erase(at);
        open_for_user(uri);
        return;
    }
}

// A navigation of the window that fails before its response (an address no
// server answers) leaves the page as it was, without the engine's error page
// over it; one the user clicked still goes to the system's browser.
gboolean ViewPolicies::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError*, gpointer self) {
    auto* policies = static_cast<ViewPolicies*>(self);
    if (!failing_uri || policies->stays_in_window(failing_uri)) return FALSE;
    policies->leave_to_system(failing_uri);
    return TRUE;
}

// The microphone (voice input) and display capture (screen recording) for the
// app's own page; no camera, and nothing of any other kind, which no part of
// the app asks for.
const char* ViewPolicies::capture_kind(WebKitUserMediaPermissionRequest* request) const {
    const char* page = webkit_web_view_get_uri(view_);
    if (!page || !is_app_page(page)) return nullptr;
    if (webkit_user_media_permission_is_for_display_device(request)) return "display";
    if (webkit_user_media_permission_is_for_video_device(request)) return nullptr;
    if (webkit_user_media_permission_is_for_audio_device(request)) return "microphone";
    return nullptr;
}

gboolean ViewPolicies::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) {
    const char* kind = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)
                           ? static_cast<ViewPolicies*>(self)->capture_kind(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))
                           : nullptr;
    if (!kind) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    // Asked of the app's top document; the answer is read and let go of in
    // the callback, and the request is held until then.
    const std::string check = std::string("window.__quenroWaitsForCapture?.(\"") + kind + "\") === true";
    webkit_web_view_evaluate_javascript(
        view, check.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<WebKitPermissionRequest*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            const bool asked = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            if (asked)
                webkit_permission_request_allow(pending);
            else
                webkit_permission_request_deny(pending);
            g_object_unref(pending);
        },
        g_object_ref(request));
    return TRUE;
}

// A dead page process leaves the last frame on screen and takes no input, so
// the window gets a new one: the app page again (what the user had signed in
// to lives in local storage), and when that dies as quickly, a page that says
// so, from which only the user tries again.
void ViewPolicies::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    static_cast<ViewPolicies*>(self)->recover_from_dead_page(reason);
}

void ViewPolicies::recover_from_dead_page(WebKitWebProcessTerminationReason reason) {
    const gint64 now = g_get_monotonic_time();
    const char* what = termination_text(reason);
    // The window never stays without a live page: the failure page that
    // died comes back in a new process, and only its button loads the app.
    if (showing_failure_page_) {
        std::fprintf(stderr, "[window] the page process %s while the failure page showed; showing it again\n", what);
        show_failure_page();
    } else if (last_recovery_load_ != 0 && now - last_recovery_load_ < kQuickRepeatMicroseconds) {
        std::fprintf(stderr, "[window] the page process %s again soon after a reload; showing the failure page\n", what);
        show_failure_page();
    } else {
        std::fprintf(stderr, "[window] the page process %s; loading the app page again\n", what);
        last_recovery_load_ = now;
        load_app_page();
    }
    std::fflush(stderr);
}

// Each load here starts a new page process: the one before it has died.
void ViewPolicies::load_app_page() {
    webkit_web_view_load_uri(view_, app_page_.c_str());
}

void ViewPolicies::show_failure_page() {
    showing_failure_page_ = true;
    webkit_web_view_load_html(view_, failure_page_html(context_->identity.product_name, app_page_).c_str(), nullptr);
}

// Ending the start the engine still waits for counts as the death it was,
// and the usual recovery follows.
void ViewPolicies::abandon_page_start() {
    std::fprintf(stderr, "[window] the page process ended while it started; starting another\n");
    std::fflush(stderr);
    webkit_web_view_terminate_web_process(view_);
}

// Back on an app page (the user tried again), the failure page is gone. A
// page that got past every rule (a blank page has no response to stop) does
// not keep the window: the app's page comes back.
void ViewPolicies::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* policies = static_cast<ViewPolicies*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && is_app_page(uri)) policies->showing_failure_page_ = false;
    if (uri && policies->stays_in_window(uri)) return;
    std::fprintf(stderr, "[window] the page left the app's origin; loading the app page again\n");
    std::fflush(stderr);
    webkit_web_view_load_uri(view, policies->app_page_.c_str());
}

// The engine's own dialog, which WebDriver can also answer, with the
// program's name above it in place of "JavaScript - " and the page's address.
gboolean ViewPolicies::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) {
    auto* engine = WEBKIT_WEB_VIEW_GET_CLASS(view);
    const gboolean handled = engine->script_dialog ? engine->script_dialog(view, dialog) : FALSE;
    static_cast<ViewPolicies*>(self)->title_dialog_widgets();
    return handled;
}

void ViewPolicies::title_dialog_widgets() const {
    const std::string& title = context_->identity.product_name;
    retitle_labels(GTK_WIDGET(view_), title);
    record_dialog_for_tests(GTK_WIDGET(view_));
}

}  // namespace quenro::shell::gtk
