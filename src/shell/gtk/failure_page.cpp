/*
 * Builds the whole fallback page as one string, with its style and script inline. The two values
 * that vary, the product name and the address to retry, are escaped before they are joined to the
 * fixed text.
 */
#include "shell/gtk/failure_page.hpp"

#include <glib.h>

#include "common/json_writer.hpp"

namespace quenro::shell::gtk {

namespace {

// Escapes for text and for double-quoted attribute values alike.
std::string escape_html(const std::string& text) {
    // A length of -1 reads up to the terminating NUL. GLib allocates the result, so it is copied
    // and then freed.
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    std::string result(escaped);
    g_free(escaped);
    return result;
}

}  // namespace

std::string failure_page_html(const std::string& product, const std::string& app_page) {
    const std::string name = escape_html(product);
    // The address as a script string (JSON text is one), then as an
    // attribute value: whatever it holds stays one string.
    const std::string try_again =
        escape_html("location.replace(" + json_text([&](JsonWriter& out) { out.string(app_page); }) + ")");
    return R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>)HTML" +
           name + R"HTML(</title>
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
  <button type="button" autofocus onclick=")HTML" +
           try_again + R"HTML(">Try again</button>
</main></body></html>
)HTML";
}

}  // namespace quenro::shell::gtk
