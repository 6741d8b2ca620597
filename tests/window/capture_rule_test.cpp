// Which capture devices the window hands out, asked where the answer is made:
// a view built as the program builds its own, with the view's policies, the
// app's origin and the engine's made-up devices, and no automation session
// (which would grant every request itself). The app's page asks from its own
// top document; a page of another origin asks from a frame that the app's
// page allows every device.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "app_context.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/view_policies.hpp"

namespace quenro::shell::gtk {
namespace {

constexpr const char* kAppPage = "quenro://app/index.html";
constexpr guint kWaitSeconds = 30;

// Asks for `constraints` with `ask` ("getUserMedia" or "getDisplayMedia") and
// answers "granted" or the refusal's name; a granted device is let go at once.
constexpr const char* kAsk = R"JS(
  try {
    const stream = await navigator.mediaDevices[ask](constraints);
    stream.getTracks().forEach((track) => track.stop());
    return "granted";
  } catch (error) {
    return error.name;
  })JS";

// The same ask in the app's own top document.
const std::string kAskInPage = std::string("constraints = JSON.parse(constraints);") + kAsk;

// The framed page asks when the app's page tells it to and posts the answer back.
const std::string kFramePage = std::string(R"HTML(<!doctype html><meta charset="utf-8"><script>
  addEventListener("message", async ({ data: { ask, constraints } }) => {
    const answer = await (async () => {)HTML") + kAsk + R"HTML(
    })();
    parent.postMessage(answer, "*");
  });
  parent.postMessage("ready", "*");
</script>)HTML";

// Frames `src` in the app's page, allowed every device, and relays one ask to it.
constexpr const char* kAskInFrame = R"JS(
  let frame = document.getElementById("other-origin");
  if (!frame) {
    frame = document.createElement("iframe");
    frame.id = "other-origin";
    frame.allow = "microphone; camera; display-capture";
    const ready = new Promise((resolve) =>
      addEventListener("message", function once(event) {
        if (event.source === frame.contentWindow && event.data === "ready") {
          removeEventListener("message", once);
          resolve();
        }
      }));
    frame.src = src;
    document.body.appendChild(frame);
    await ready;
  }
  const answer = new Promise((resolve) =>
    addEventListener("message", function once(event) {
      if (event.source === frame.contentWindow) {
        removeEventListener("message", once);
        resolve(event.data);
      }
    }));
  frame.contentWindow.postMessage({ ask, constraints: JSON.parse(constraints) }, "*");
  return await answer;)JS";

// One round of garbage in the app's page; answers "dropped" once the engine
// has let go of the script object it first gave out for
// navigator.mediaDevices. Each round is a task of its own, so no frame of the
// page's holds that object between rounds.
constexpr const char* kDropDevices = R"JS(
  window.firstDevices ??= new WeakRef(navigator.mediaDevices);
  let garbage = [];
  for (let i = 0; i < 200000; i++) garbage.push({ i });
  garbage = null;
  return window.firstDevices.deref() === undefined ? "dropped" : "held";)JS";

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectDeleter<T>>;

// Runs the main loop until `done` holds or the wait runs out.
template <class Done>
bool spin_until(Done done) {
    bool expired = false;
    const guint deadline = g_timeout_add_seconds(
        kWaitSeconds,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(deadline);
    return done();
}

class CaptureRule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check()) << "no display: run this test under Xvfb";
        context_ = std::make_shared<const AppContext>(app_context(embedded_asset_table()));
        WebKitWebContext* web_context = webkit_web_context_get_default();
        register_app_scheme(web_context, context_);

        frame_server_.reset(soup_server_new(nullptr, nullptr));
        soup_server_add_handler(
            frame_server_.get(), "/frame",
            [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
                soup_server_message_set_status(message, 200, nullptr);
                soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kFramePage.data(),
                                                 kFramePage.size());
            },
            nullptr, nullptr);
        GError* error = nullptr;
        const bool listening = soup_server_listen_local(frame_server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
        const std::string why = error ? error->message : "";
        if (error) g_error_free(error);
        ASSERT_TRUE(listening) << why;
        GSList* uris = soup_server_get_uris(frame_server_.get());
        gchar* base = g_uri_to_string(static_cast<GUri*>(uris->data));
        frame_page_ = std::string(base) + "frame";
        g_free(base);
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

        // As the program's window makes its view, without the command interface.
        Owned<WebKitUserContentManager> content(webkit_user_content_manager_new());
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "network-session",
                                             webkit_network_session_get_default(), "user-content-manager",
                                             content.get(), nullptr));
        window_ = GTK_WINDOW(gtk_window_new());
        gtk_window_set_child(window_, GTK_WIDGET(view_));
        policies_ = std::make_unique<ViewPolicies>(context_, kAppPage, true);
        policies_->attach(view_);

        bool loaded = false;
        const gulong watch = g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                                  if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                                              }),
                                              &loaded);
        webkit_web_view_load_uri(view_, kAppPage);
        gtk_window_present(window_);
        const bool finished = spin_until([&] { return loaded; });
        g_signal_handler_disconnect(view_, watch);
        ASSERT_TRUE(finished) << "the app's page did not load";
    }

    static void TearDownTestSuite() {
        policies_.reset();
        if (window_) gtk_window_destroy(window_);
        window_ = nullptr;
        view_ = nullptr;
        frame_server_.reset();
        context_.reset();
    }

    // The page's answer to one ask: `script` run as an async function in the
    // app's top document, with `ask` and `constraints` (JSON) as its arguments.
    static std::string answer(const char* script, const char* ask, const char* constraints) {
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "ask", "s", ask);
        g_variant_dict_insert(&arguments, "constraints", "s", constraints);
        g_variant_dict_insert(&arguments, "src", "s", frame_page_.c_str());
        struct Outcome {
            bool done = false;
            std::string text;
        } outcome;
        Owned<GCancellable> cancel(g_cancellable_new());
        webkit_web_view_call_async_javascript_function(
            view_, script, -1, g_variant_dict_end(&arguments), nullptr, nullptr, cancel.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* outcome = static_cast<Outcome*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (value) {
                    gchar* text = jsc_value_to_string(value);
                    outcome->text = text ? text : "";
                    g_free(text);
                    g_object_unref(value);
                } else {
                    outcome->text = std::string("script failed: ") + (error ? error->message : "");
                }
                if (error) g_error_free(error);
                outcome->done = true;
            },
            &outcome);
        if (!spin_until([&] { return outcome.done; })) {
            // The callback points at `outcome`, and a cancelled call still calls it: wait for that.
            g_cancellable_cancel(cancel.get());
            while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
        }
        return outcome.text;
    }

    static inline std::shared_ptr<const AppContext> context_;
    static inline Owned<SoupServer> frame_server_;
    static inline std::string frame_page_;
    static inline GtkWindow* window_ = nullptr;
    static inline WebKitWebView* view_ = nullptr;
    static inline std::unique_ptr<ViewPolicies> policies_;
};

struct Ask {
    const char* what;
    const char* ask;
    const char* constraints;
    const char* answer;
};

TEST_F(CaptureRule, TheAppsOwnPageGetsTheMicrophoneAndTheScreenButNoCamera) {
    const Ask cases[] = {
        {"microphone", "getUserMedia", R"({"audio":true})", "granted"},
        {"screen", "getDisplayMedia", R"({"video":true})", "granted"},
        {"camera", "getUserMedia", R"({"video":true})", "NotAllowedError"},
        {"microphone with the camera", "getUserMedia", R"({"audio":true,"video":true})", "NotAllowedError"},
        // Granted again after a refusal: the page's count of its asks is not left behind.
        {"microphone again", "getUserMedia", R"({"audio":true})", "granted"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(kAskInPage.c_str(), c.ask, c.constraints), c.answer) << c.what;
}

// The engine collects that object whenever nothing refers to it, which in a
// long session it will: the page must still get its devices afterwards.
TEST_F(CaptureRule, TheAppsOwnPageKeepsItsDevicesAfterTheEngineDropsItsDeviceObject) {
    std::string dropped;
    for (int round = 0; round < 1000 && dropped != "dropped"; round++) dropped = answer(kDropDevices, "", "{}");
    ASSERT_EQ(dropped, "dropped") << "the engine kept the page's device object through 1,000 rounds of garbage";
    EXPECT_EQ(answer(kAskInPage.c_str(), "getUserMedia", R"({"audio":true})"), "granted") << "microphone";
    EXPECT_EQ(answer(kAskInPage.c_str(), "getDisplayMedia", R"({"video":true})"), "granted") << "screen";
}

TEST_F(CaptureRule, AFramedPageOfAnotherOriginGetsNoDevice) {
    const Ask cases[] = {
        {"microphone", "getUserMedia", R"({"audio":true})", "NotAllowedError"},
        {"camera", "getUserMedia", R"({"video":true})", "NotAllowedError"},
        {"microphone with the camera", "getUserMedia", R"({"audio":true,"video":true})", "NotAllowedError"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(kAskInFrame, c.ask, c.constraints), c.answer) << c.what;
}

}  // namespace
}  // namespace quenro::shell::gtk
