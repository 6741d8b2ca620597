#include "shell/gtk/view_policies.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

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
constexpr const char* kCaptureAskScript = R"JS((() => {
  const devices = navigator.mediaDevices;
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

std::string escape_html(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    std::string result(escaped);
    g_free(escaped);
    return result;
}

// The page the window falls back to when its page keeps dying: plain, in the
// app's colours, with one way forward. It needs nothing from the asset table
// or the network, so it shows whatever broke the app's page.
std::string failure_page_html(const std::string& product, const std::string& app_page) {
    const std::string name = escape_html(product);
    gchar* target = g_strescape(app_page.c_str(), nullptr);
    std::string html = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>)HTML" + name + R"HTML(</title>
<style>
  html, body { height: 100%; margin: 0; background: #181818; color: #e8e8e8;
               font: 15px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; }
  main { height: 100%; display: flex; flex-direction: column; align-items: center; justify-content: center;
         gap: 12px; padding: 24px; box-sizing: border-box; text-align: center; }
  h1 { margin: 0; font-size: 20px; font-weight: 600; }
  p { margin: 0; max-width: 420px; color: #9a9a9a; }
  button { margin-top: 12px; padding: 9px 22px; border: 0; border-radius: 999px; background: #f0a500;
           color: #181818; font: inherit; font-weight: 600; cursor: pointer; }
  button:focus-visible { outline: 2px solid #e8e8e8; outline-offset: 3px; }
</style></head>
<body><main>
  <h1>)HTML" + name + R"HTML( stopped working</h1>
  <p>The window's page closed unexpectedly twice in a row. Trying again loads it afresh.</p>
  <button type="button" autofocus onclick="location.replace(')HTML" +
                       target + R"HTML(')">Try again</button>
</main></body></html>
)HTML";
    g_free(target);
    return html;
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

void retitle_labels(GtkWidget* widget, const std::string& title) {
    if (GTK_IS_LABEL(widget) && std::string_view(gtk_label_get_text(GTK_LABEL(widget))).starts_with(kEngineDialogTitle))
        gtk_label_set_text(GTK_LABEL(widget), title.c_str());
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        retitle_labels(child, title);
}

}  // namespace

ViewPolicies::ViewPolicies(std::shared_ptr<const AppContext> context, std::string app_page, bool mock_capture_devices)
    : context_(std::move(context)), app_page_(std::move(app_page)), mock_capture_devices_(mock_capture_devices) {}

void ViewPolicies::attach(WebKitWebView* view) {
    view_ = view;
    enable_media_capture();
    const char* app_pages[] = {"quenro://app/*", nullptr};
    WebKitUserScript* asks = webkit_user_script_new(kCaptureAskScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), asks);
    webkit_user_script_unref(asks);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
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

// New windows: the view is the program's only one, so what the page or one of
// its frames wants in a new window goes to the system's handler when it is a
// web, mail or telephone address, and nowhere otherwise; the view itself
// stays where it is.
void ViewPolicies::open_elsewhere(WebKitNavigationAction* action) const {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !*uri) return;
    // A refused address is not an error of the program's: the page asked for
    // something it may not have, and nothing happens.
    (void)open_with_default_handler(context_->capabilities.opener_scope, uri);
}

WebKitWebView* ViewPolicies::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<ViewPolicies*>(self)->open_elsewhere(action);
    return nullptr;
}

gboolean ViewPolicies::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    static_cast<ViewPolicies*>(self)->open_elsewhere(webkit_navigation_policy_decision_get_navigation_action(navigation));
    webkit_policy_decision_ignore(decision);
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
    if (showing_failure_page_) {
        if (now - failure_page_shown_ < kQuickRepeatMicroseconds) {
            std::fprintf(stderr, "[window] the page process %s again; leaving the window as it is\n", what);
        } else {
            std::fprintf(stderr, "[window] the page process %s; showing the failure page again\n", what);
            show_failure_page();
        }
    } else if (last_recovery_load_ != 0 && now - last_recovery_load_ < kQuickRepeatMicroseconds) {
        std::fprintf(stderr, "[window] the page process %s again soon after a reload; showing the failure page\n", what);
        show_failure_page();
    } else {
        std::fprintf(stderr, "[window] the page process %s; loading the app page again\n", what);
        last_recovery_load_ = now;
        webkit_web_view_load_uri(view_, app_page_.c_str());
    }
    std::fflush(stderr);
}

void ViewPolicies::show_failure_page() {
    showing_failure_page_ = true;
    failure_page_shown_ = g_get_monotonic_time();
    webkit_web_view_load_html(view_, failure_page_html(context_->identity.product_name, app_page_).c_str(), nullptr);
}

// Back on an app page (the user tried again), the failure page is gone.
void ViewPolicies::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && is_app_page(uri)) static_cast<ViewPolicies*>(self)->showing_failure_page_ = false;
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
