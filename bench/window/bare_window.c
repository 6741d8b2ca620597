/* The peer of the window benchmark: the least a WebKitGTK program does to show
 * a page and answer its script messages. One window, one view, a handler
 * registered with reply that sends back what it was given, and, under
 * WebKitWebDriver ("--automation"), that view for the driver's session. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit/webkit.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Bare</title></head>"
    "<body style='background:#181818;color:#e8e8e8;font:15px system-ui'><h1>Bare window</h1></body></html>";

static gboolean automation;
static GMainLoop *loop;
static WebKitWebView *view;

static gboolean echo(WebKitUserContentManager *manager, JSCValue *value, WebKitScriptMessageReply *reply,
                     gpointer data) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

/* Under the driver, made only when its session asks for it: made earlier, it
 * left more of the driver's sessions waiting for ever (WebKitGTK 2.50). */
static WebKitWebView *ensure_view(void) {
    if (view) return view;
    WebKitWebContext *context = webkit_web_context_get_default();
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), NULL);
    WebKitNetworkSession *session = automation ? webkit_web_context_get_network_session_for_automation(context)
                                               : webkit_network_session_get_default();
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                        "user-content-manager", content, "is-controlled-by-automation", automation,
                                        NULL));
    g_object_unref(content);
    GtkWindow *window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1000, 720);
    gtk_window_set_child(window, GTK_WIDGET(view));
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    webkit_web_view_load_html(view, page, NULL);
    gtk_window_present(window);
    return view;
}

static void on_loop_ready(gpointer data) {
    if (!automation) ensure_view();
}

static WebKitWebView *give_view(WebKitAutomationSession *session, gpointer data) { return ensure_view(); }

static void on_automation(WebKitWebContext *context, WebKitAutomationSession *session, gpointer data) {
    WebKitApplicationInfo *info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Bare");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(give_view), NULL);
}

int main(int argc, char **argv) {
    automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
    gtk_init();
    if (automation) {
        WebKitWebContext *context = webkit_web_context_get_default();
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation), NULL);
    }
    loop = g_main_loop_new(NULL, FALSE);
    g_idle_add_once(on_loop_ready, NULL);
    g_main_loop_run(loop);
    return 0;
}
