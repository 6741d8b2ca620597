/*
 * Answers the web view's requests for the app's scheme out of the embedded assets. Registration
 * gives WebKit a heap-held shared pointer to the context, and each request borrows the context
 * through it. A request is checked for its origin, looked up and decoded, then finished once, with
 * a response or a not-found error.
 */
#include "shell/gtk/app_scheme.hpp"

#include <string>

#include "shell/assets/asset_server.hpp"
#include "shell/gtk/plugin_gate.hpp"

namespace quenro::shell::gtk {

namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const AppContext*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri || !is_app_page(uri)) {
        finish_not_found(request, std::string("no such origin: ") + (uri ? uri : ""));
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // An unknown path normally still gets a page with status 200, because the lookup falls back to
    // "/index.html". An error here means a table without a page or a stream that does not decode.
    auto asset = serve_asset(context.assets, path ? path : "/");
    if (!asset) {
        finish_not_found(request, asset.error());
        return;
    }

    // The decoded bytes move into the GBytes, which frees them when WebKit is done.
    auto* body = new std::string(std::move(asset->body));
    // data() is read only after the move into the heap string: a short string keeps its bytes
    // inside the object, so an earlier pointer would dangle.
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    // The page's fetch() sees only the headers given here, not the type above.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
    // The response takes ownership of the headers, so they are not released below with the other
    // objects.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    // No Content-Security-Policy header: the app sets no policy.
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, std::shared_ptr<const AppContext> context) {
    // Owned by the registration for the life of the web context.
    auto* owned = new std::shared_ptr<const AppContext>(std::move(context));
    webkit_web_context_register_uri_scheme(
        web_context, kAppScheme,
        [](WebKitURISchemeRequest* request, gpointer data) {
            // The cast only fits the helper's untyped parameter; it reads the context as const
            // again.
            answer_request(request, const_cast<AppContext*>(static_cast<std::shared_ptr<const AppContext>*>(data)->get()));
        },
        owned, [](gpointer data) { delete static_cast<std::shared_ptr<const AppContext>*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace quenro::shell::gtk
