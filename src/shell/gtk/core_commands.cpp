/*
 * Answers identity queries and window reads as JSON text, taken from the context and from GTK.
 * Names are compared in full, and nullopt leaves the command to the caller, which then tries its
 * plug-ins. Identity needs no window; the other reads do, and they must run on the main thread.
 */
#include "shell/gtk/core_commands.hpp"

#include "common/json_writer.hpp"
#include "shell/responder.hpp"

namespace quenro::shell::gtk {

namespace {

// Sizes go to the page in physical pixels, as the window reports them.
std::string size_json(int width, int height, int scale) {
    // At scale 2, a width of 800 and a height of 600 give {"height":1200,"width":1600}.
    return json_text([&](JsonWriter& out) {
        out.begin_object().key("height").integer(height * scale).key("width").integer(width * scale).end_object();
    });
}

}  // namespace

std::optional<std::string> answer_core_command(std::string_view full_name, const AppContext& context,
                                               GtkWindow* window) {
    const auto& identity = context.identity;
    if (full_name == "plugin:app|name") return json_string(identity.product_name);
    if (full_name == "plugin:app|version") return json_string(identity.version);
    if (full_name == "plugin:app|identifier") return json_string(identity.identifier);
    if (!window) return std::nullopt;

    GtkWidget* widget = GTK_WIDGET(window);
    if (full_name == "plugin:window|title") {
        const char* title = gtk_window_get_title(window);
        return json_string(title ? title : "");
    }
    if (full_name == "plugin:window|scale_factor") return std::to_string(gtk_widget_get_scale_factor(widget));
    if (full_name == "plugin:window|inner_size") {
        GtkWidget* child = gtk_window_get_child(window);
        // Without a child the window's own size stands in. The scale comes from the window either
        // way.
        GtkWidget* content = child ? child : widget;
        return size_json(gtk_widget_get_width(content), gtk_widget_get_height(content),
                         gtk_widget_get_scale_factor(widget));
    }
    if (full_name == "plugin:window|outer_size")
        return size_json(gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                         gtk_widget_get_scale_factor(widget));
    return std::nullopt;
}

}  // namespace quenro::shell::gtk
