#include "shell/gtk/page_command_interface.hpp"

#include "common/base64.hpp"
#include "common/json_writer.hpp"

#include <charconv>
#include <mutex>
#include <optional>
#include <utility>

#include "shell/arguments.hpp"
#include "shell/gtk/page_command_scripts.hpp"
#include "shell/gtk/core_commands.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/plugin_gate.hpp"

namespace quenro::shell::gtk {

namespace {

// One call's way back to the page. Replying and releasing the WebKit objects
// happen on the main thread only; the Responder's deliver may run anywhere.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::uint64_t id)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))), id_(id) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() { release(); }

    // Any thread: hops to the main thread, then answers.
    static void deliver(std::shared_ptr<PendingReply> self, bool ok, std::string json_text) {
        run_on_main_thread([self, ok, json_text = std::move(json_text)] { self->send(ok, json_text); });
    }

private:
    void send(bool ok, const std::string& json_text) {
        if (!reply_) return;
        // A malformed answer would leave the page's promise waiting forever
        // (its relay could not read the id), so it becomes a rejection.
        const bool well_formed = nlohmann::json::accept(json_text);
        std::string detail = quenro::json_text([&](JsonWriter& out) {
            out.begin_object().key("id").integer(id_).key("ok").boolean(ok && well_formed).key("value");
            well_formed ? out.json(json_text) : out.string("the command answered malformed JSON");
            out.end_object();
        });
        JSCValue* answer = jsc_value_new_string(context_, detail.c_str());
        webkit_script_message_reply_return_value(reply_, answer);
        g_object_unref(answer);
        release();
    }
    void release() {
        if (reply_) webkit_script_message_reply_unref(reply_);
        if (context_) g_object_unref(context_);
        reply_ = nullptr;
        context_ = nullptr;
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::uint64_t id_;
};

Responder responder_for(std::shared_ptr<PendingReply> pending) {
    return Responder([pending](bool ok, std::string json_text) {
        PendingReply::deliver(pending, ok, std::move(json_text));
    });
}

// The parts of one call as the relay sends it: "ID\nJSON".
struct Call {
    std::uint64_t id = 0;
    std::string name;
    Arguments arguments;
};

std::optional<std::uint64_t> read_call_id(std::string_view text) {
    auto newline = text.find('\n');
    if (newline == std::string_view::npos || newline == 0) return std::nullopt;
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + newline, id);
    if (error != std::errc{} || end != text.data() + newline) return std::nullopt;
    return id;
}

Result<Call> read_call(std::uint64_t id, std::string_view text) {
    auto body = nlohmann::json::parse(text.substr(text.find('\n') + 1), nullptr, false);
    if (body.is_discarded() || !body.is_object()) return fail("the call is not a JSON object");
    auto name = body.find("name");
    if (name == body.end() || !name->is_string()) return fail("the call names no command");

    Call call{id, name->get<std::string>(), nlohmann::json::object()};
    if (auto raw = body.find("raw"); raw != body.end()) {
        if (!raw->is_string()) return fail("the call's raw payload is not Base64 text");
        auto bytes = base64_decode(raw->get_ref<const std::string&>());
        if (!bytes) return fail("the call's raw payload is not valid Base64: " + bytes.error());
        call.arguments = RawBytes{std::move(*bytes)};
    } else if (auto args = body.find("args"); args != body.end()) {
        call.arguments = std::move(*args);
    }
    return call;
}

}  // namespace

PageCommandInterface::PageCommandInterface(std::shared_ptr<const AppHandle> app, std::vector<Plugin> plugins,
                             CommandHandler handler, std::string window_label)
    : app_(std::move(app)),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      window_label_(std::move(window_label)) {}

void PageCommandInterface::install(WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kRelayHandler, kRelayWorld);
    std::string signal = std::string("script-message-with-reply-received::") + kRelayHandler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);

    const char* const app_pages[] = {kAppPagePattern, nullptr};
    auto add = [&](const char* source, const char* world) {
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, app_pages,
                                                     nullptr)
                  : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    };
    add(kRelayScript, kRelayWorld);
    add(kPageScript, nullptr);
    for (const auto& plugin : plugins_)
        if (!plugin.init_script.empty()) add(plugin.init_script.c_str(), nullptr);
}

void PageCommandInterface::attach(GtkWindow* window, WebKitWebView* view) {
    window_ = window;
    view_ = view;
}

bool PageCommandInterface::page_is_app_page() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri && is_app_page(uri);
}

gboolean PageCommandInterface::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self) {
    static_cast<PageCommandInterface*>(self)->receive(value, reply);
    return TRUE;
}

void PageCommandInterface::receive(JSCValue* value, WebKitScriptMessageReply* reply) {
    // The relay only runs on app pages, but the page shown now is what
    // counts: nothing from another origin reaches a command or a plug-in.
    if (!page_is_app_page()) {
        webkit_script_message_reply_return_error_message(
            reply, "the command interface is only available to the app's own pages");
        return;
    }
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "malformed call");
        return;
    }
    gchar* raw_text = jsc_value_to_string(value);
    std::string text = raw_text ? raw_text : "";
    g_free(raw_text);

    auto id = read_call_id(text);
    if (!id) {
        webkit_script_message_reply_return_error_message(reply, "malformed call");
        return;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), *id);
    auto call = read_call(*id, text);
    if (!call) {
        responder_for(pending).reject_text(call.error());
        return;
    }
    if (call->name.starts_with("plugin:"))
        call_plugin(call->name, std::move(call->arguments), responder_for(pending));
    else
        call_program_command(std::move(call->name), std::move(call->arguments), responder_for(pending));
}

void PageCommandInterface::call_program_command(std::string name, Arguments arguments, Responder responder) {
    Invocation invocation{std::move(name), std::move(arguments), app_, std::move(responder)};
    if (handler_ && handler_(std::move(invocation))) return;
    invocation.responder.reject_text(command_not_found_text(invocation.command));
}

void PageCommandInterface::call_plugin(const std::string& name, Arguments arguments, Responder responder) {
    auto parsed = parse_plugin_command(name);
    if (!parsed) {
        responder.reject_text(name + " is not a plug-in command of the form plugin:NAME|COMMAND");
        return;
    }
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (auto refusal = plugin_call_refusal(app_->context().capabilities, name, window_label_, uri ? uri : "")) {
        responder.reject_text(*refusal);
        return;
    }
    if (auto answer = answer_core_command(name, app_->context(), window_)) {
        responder.resolve(std::move(*answer));
        return;
    }
    for (const auto& plugin : plugins_) {
        if (plugin.name != parsed->plugin || !plugin.handle) continue;
        auto* json = std::get_if<nlohmann::json>(&arguments);
        if (!json) {
            responder.reject_text(name + " takes a JSON object of arguments, not raw bytes");
            return;
        }
        plugin.handle(PluginCall{std::string(parsed->command), std::move(*json), app_, std::move(responder),
                                 [this](const nlohmann::json& argument) { return open_progress_stream(argument); }});
        return;
    }
    responder.reject_text(name + " not supported by this shell");
}

ProgressSend PageCommandInterface::open_progress_stream(const nlohmann::json& argument) {
    if (!argument.is_object()) return {};
    auto id = argument.find("__progressStream__");
    if (id == argument.end() || !id->is_number_unsigned()) return {};
    std::uint64_t stream = id->get<std::uint64_t>();
    return [this, stream](std::string json_text) {
        run_on_main_thread([this, stream, json_text = std::move(json_text)] { send_progress(stream, json_text); });
    };
}

void PageCommandInterface::send_progress(std::uint64_t id, const std::string& json_text) {
    // A progress message must never land on a page of another origin that the
    // view may have navigated to since the stream was opened.
    if (!page_is_app_page() || !nlohmann::json::accept(json_text)) return;
    std::string detail = quenro::json_text(
        [&](JsonWriter& out) { out.begin_object().key("id").integer(id).key("message").json(json_text).end_object(); });
    std::string script = "document.dispatchEvent(new CustomEvent(\"quenro-shell:progress\",{detail:" +
                         json_string(detail) + "}));";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), kRelayWorld,
                                        nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quenro::shell::gtk
