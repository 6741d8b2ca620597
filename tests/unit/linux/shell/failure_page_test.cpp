/*
 * Checks that the retry button on the generated failure page loads exactly the address the page
 * was made for, whatever characters it holds. The test plays the browser's part in two steps: it
 * takes the click handler out of the HTML and decodes it, then runs it in JavaScriptCore and
 * compares the address it asked for.
 */
#include "shell/gtk/failure_page.hpp"

#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <string>

namespace quenro::shell::gtk {
namespace {

// The button's handler as the engine runs it: the attribute value with its
// character references read.
std::string try_again_script(const std::string& html) {
    const std::string start = "onclick=\"";
    const auto from = html.find(start);
    if (from == std::string::npos) return {};
    const auto to = html.find('"', from + start.size());
    std::string value = html.substr(from + start.size(), to - from - start.size());
    // The ampersand reference comes last, so that "&amp;lt;" ends as "&lt;" and is not decoded
    // twice.
    for (const auto& [reference, character] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"},
                                               {"&amp;", "&"}})
        for (auto at = value.find(reference); at != std::string::npos; at = value.find(reference, at + 1))
            value.replace(at, std::string(reference).size(), character);
    return value;
}

// What the handler asks the page to load, run in a script engine of its own.
std::string loaded_address(const std::string& script) {
    JSCContext* context = jsc_context_new();
    // A stub location records the address instead of navigating, and the final expression becomes
    // the value of the evaluation.
    const std::string program = "let loaded = null; const location = { replace(to) { loaded = to; } };\n" + script +
                                ";\ntypeof loaded === 'string' ? loaded : '(nothing)'";
    JSCValue* value = jsc_context_evaluate(context, program.c_str(), -1);
    JSCException* exception = jsc_context_get_exception(context);
    // The exception owns its message, so it is copied to let g_free release either result.
    char* text = exception ? g_strdup(jsc_exception_get_message(exception)) : jsc_value_to_string(value);
    std::string result = exception ? std::string("(error) ") + text : text;
    g_free(text);
    g_object_unref(value);
    g_object_unref(context);
    return result;
}

TEST(FailurePage, TryAgainLoadsTheAppPageWhateverItsAddressHolds) {
    const std::string addresses[] = {
        "quenro://app/index.html",
        "quenro://app/it's?q='1'",
        "quenro://app/\"quoted\"\\back</button><script>alert(1)</script>",
        "quenro://app/line\nbreak&amp;\xC3\xA9",
    };
    for (const auto& address : addresses) {
        const std::string html = failure_page_html("Quenro", address);
        EXPECT_EQ(loaded_address(try_again_script(html)), address) << try_again_script(html);
        EXPECT_EQ(html.find("<script>alert(1)"), std::string::npos);
    }
}

}  // namespace
}  // namespace quenro::shell::gtk
