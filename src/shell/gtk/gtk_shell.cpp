#include "shell/window/window_backend.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/page_command_interface.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/view_policies.hpp"

namespace quenro::shell::gtk {

namespace {

// The page's own background (#181818), on the view and on the window behind
// it, so the first frames show the page's colour rather than the toolkit's
// grey or white while the page is still loading.
constexpr GdkRGBA kPageBackground{0x18 / 255.0f, 0x18 / 255.0f, 0x18 / 255.0f, 1.0f};
constexpr const char* kWindowClass = "quenro-window";
constexpr const char* kWindowStyle = "window.quenro-window { background-color: #181818; }";

void paint_window_background(GtkWindow* window) {
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kWindowStyle, -1);
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window)),
                                               GTK_STYLE_PROVIDER(style),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
    gtk_widget_add_css_class(GTK_WIDGET(window), kWindowClass);
}

// WebKitWebDriver starts the program with this argument; only then may an
// automation session drive the window.
bool started_for_automation() {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    std::getline(cmdline, argument, '\0');  // the program itself
    while (std::getline(cmdline, argument, '\0'))
        if (argument == "--automation") return true;
    return false;
}

// Test-only: the engine's made-up microphone and screen in place of the
// machine's, so the end-to-end tests can record. Honoured only in an
// automation session, so no ordinary start ever records from them.
bool mock_capture_devices_for_tests(bool automation) {
    const char* value = std::getenv("QUENRO_TEST_MOCK_CAPTURE_DEVICES");
    return automation && value && std::string(value) == "1";
}

std::string app_url(const std::string& window_url) {
    std::string path = window_url;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    return "quenro://app/" + path;
}

class Shell {
public:
    Shell(std::shared_ptr<const AppContext> context, WindowConfig window, std::vector<Plugin> plugins,
          CommandHandler handler, SetupHook setup, bool automation)
        : context_(context),
          app_(std::make_shared<const AppHandle>(context)),
          window_config_(std::move(window)),
          commands_(app_, std::move(plugins), std::move(handler), window_config_.label),
          policies_(context, app_url(window_config_.url), mock_capture_devices_for_tests(automation)),
          setup_(std::move(setup)),
          automation_(automation) {}

    void run() {
        web_context_ = webkit_web_context_get_default();
        register_app_scheme(web_context_, context_);
        if (automation_) {
            webkit_web_context_set_automation_allowed(web_context_, TRUE);
            g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
        }
        if (window_config_.dark_theme)
            g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

        loop_ = g_main_loop_new(nullptr, FALSE);
        g_idle_add_once([](gpointer self) { static_cast<Shell*>(self)->on_loop_ready(); }, this);
        g_main_loop_run(loop_);
    }

private:
    void on_loop_ready() {
        ensure_window();
        if (setup_) setup_(*app_);
        record_setup_for_tests();
    }

    // Idempotent: the automation session may ask for the view before the
    // loop's first idle has run.
    void ensure_window() {
        if (window_) return;
        window_ = GTK_WINDOW(gtk_window_new());
        paint_window_background(window_);
        gtk_window_set_title(window_, window_config_.title.c_str());
        gtk_window_set_default_size(window_, static_cast<int>(window_config_.width),
                                    static_cast<int>(window_config_.height));
        g_signal_connect_after(window_, "realize", G_CALLBACK(on_realized), this);
        g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        commands_.install(content);
        WebKitNetworkSession* session = automation_
                                            ? webkit_web_context_get_network_session_for_automation(web_context_)
                                            : webkit_network_session_get_default();
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "network-session",
                                             session, "user-content-manager", content,
                                             "is-controlled-by-automation", automation_, nullptr));
        g_object_unref(content);
        webkit_web_view_set_background_color(view_, &kPageBackground);
        // No drop target of our own: the view hands dropped files to the page
        // as DOM drag-and-drop events.
        gtk_window_set_child(window_, GTK_WIDGET(view_));
        commands_.attach(window_, view_);
        policies_.attach(view_);

        webkit_web_view_load_uri(view_, app_url(window_config_.url).c_str());
        gtk_window_present(window_);
    }

    // The default window icon: GTK 4 takes icons by theme name only, so the
    // compiled-in pixels go straight to the toplevel once it has a surface.
    static void on_realized(GtkWidget* widget, gpointer data) {
        const auto& icon = static_cast<Shell*>(data)->context_->default_window_icon;
        if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < std::size_t{icon.width} * icon.height * 4)
            return;
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
        if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
        GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
        GdkTexture* texture = gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                     GDK_MEMORY_R8G8B8A8, pixels, icon.width * 4);
        GList* icons = g_list_append(nullptr, texture);
        gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), icons);
        g_list_free(icons);
        g_object_unref(texture);
        g_bytes_unref(pixels);
    }

    static void on_destroyed(GtkWidget*, gpointer data) { g_main_loop_quit(static_cast<Shell*>(data)->loop_); }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<Shell*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->context_->identity.product_name.c_str());
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
    }

    // The session drives the one window there is; it gets no new ones.
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
        auto* self = static_cast<Shell*>(data);
        self->ensure_window();
        return self->view_;
    }

    // Test-only seam: lets the end-to-end tests see that the hook ran once,
    // after the window existed. Inert unless the variable is set.
    void record_setup_for_tests() const {
        const char* marker = std::getenv("QUENRO_TEST_SETUP_MARKER");
        if (!marker || !*marker) return;
        std::ofstream out(marker, std::ios::app);
        out << "setup hook ran; window \"" << window_config_.label << "\" "
            << (window_ ? "existed" : "did not exist") << "\n";
    }

    std::shared_ptr<const AppContext> context_;
    std::shared_ptr<const AppHandle> app_;
    WindowConfig window_config_;
    PageCommandInterface commands_;
    ViewPolicies policies_;
    SetupHook setup_;
    bool automation_;
    WebKitWebContext* web_context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

}  // namespace

}  // namespace quenro::shell::gtk

namespace quenro::shell {

Result<void> run_window_backend(AppContext context, std::vector<Plugin> plugins, CommandHandler handler,
                                SetupHook setup) {
    gtk::remember_main_thread();
    const WindowConfig* main_window = nullptr;
    for (const auto& window : context.windows)
        if (window.label == "main") main_window = &window;
    if (!main_window) return fail("the application context has no window \"main\"");
    WindowConfig window = *main_window;

    if (!gtk_init_check()) return fail("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");

    gtk::Shell shell(std::make_shared<const AppContext>(std::move(context)), std::move(window), std::move(plugins),
                     std::move(handler), std::move(setup), gtk::started_for_automation());
    shell.run();
    // The window is gone: end here, without unwinding into the background
    // tasks, which end with the process.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace quenro::shell
