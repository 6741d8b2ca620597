#pragma once
// The page's side of the command interface, injected at document start into
// the top frame of the app's own pages ("quenro://app/*") only.
//
// What the page may rely on (the whole contract):
//
//   window.__QUENRO_SHELL__            frozen, non-writable; absent on every
//                                      other origin and in every sub-frame
//   .invoke(name, args) -> Promise     name: a program command ("host_info")
//                                      or a plug-in call "plugin:NAME|COMMAND"
//                                      ("plugin:opener|open_url").
//                                      args: one JSON-serialisable object
//                                      (undefined sends {}); an ArrayBuffer or
//                                      typed array is sent as raw bytes.
//                                      Resolves with the answer's JSON value;
//                                      rejects with the error value (for every
//                                      refusal and command failure a string).
//   .createProgressStream(onMessage)   -> {__progressStream__: id}; pass it
//                                      inside args where a plug-in takes a
//                                      progress stream; onMessage(value) gets
//                                      each JSON value the plug-in sends on it.
//
// Why two scripts: a script message handler is visible to every frame in its
// script world, so a framed page of another origin could call it directly. The
// handler therefore lives in an isolated world that page scripts cannot enter,
// and the isolated script relays calls and answers through CustomEvents on the
// top document, which a cross-origin frame cannot reach. Event details are
// JSON texts because objects do not cross script worlds.

namespace quenro::shell::gtk {

inline constexpr const char* kRelayWorld = "quenro-shell";
inline constexpr const char* kRelayHandler = "quenroShell";
inline constexpr const char* kAppPagePattern = "quenro://app/*";

// Main world: the object the page sees.
inline constexpr const char* kPageScript = R"JS((() => {
  if (window !== window.top || "__QUENRO_SHELL__" in window) return;
  const doc = document;
  const pending = new Map();
  const progressStreams = new Map();
  let nextId = 1;

  doc.addEventListener("quenro-shell:answer", (event) => {
    if (typeof event.detail !== "string") return;
    let answer;
    try { answer = JSON.parse(event.detail); } catch { return; }
    const entry = pending.get(answer.id);
    if (!entry) return;
    pending.delete(answer.id);
    if (answer.ok) entry.resolve(answer.value); else entry.reject(answer.value);
  });
  doc.addEventListener("quenro-shell:progress", (event) => {
    if (typeof event.detail !== "string") return;
    let message;
    try { message = JSON.parse(event.detail); } catch { return; }
    const onMessage = progressStreams.get(message.id);
    if (onMessage) onMessage(message.message);
  });

  const toBase64 = (data) => {
    const bytes = data instanceof ArrayBuffer ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };

  const invoke = (name, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    let text;
    try {
      const call = { name: String(name) };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) call.raw = toBase64(args);
      else call.args = args === undefined ? {} : args;
      text = id + "\n" + JSON.stringify(call);
    } catch (error) {
      reject(String(error && error.message || error));
      return;
    }
    pending.set(id, { resolve, reject });
    doc.dispatchEvent(new CustomEvent("quenro-shell:invoke", { detail: text }));
  });

  const createProgressStream = (onMessage) => {
    const id = nextId++;
    progressStreams.set(id, typeof onMessage === "function" ? onMessage : () => {});
    return { __progressStream__: id };
  };

  Object.defineProperty(window, "__QUENRO_SHELL__", {
    value: Object.freeze({ invoke, createProgressStream }),
    writable: false, configurable: false, enumerable: false,
  });
})();)JS";

// Isolated world: relays calls to the native handler and hands back what the
// native side sends. A call travels as "PAGE\nID\nJSON", PAGE being this
// document's own mark (16 random bytes in lower-case hexadecimal). The native
// side answers later with kRelayDeliverCall in this world: the mark, the
// event's type and its whole detail, so it holds nothing of the page while a
// command runs, and an answer that comes after the view has loaded another page
// (or this one again) finds no relay with that mark and goes nowhere. Nothing
// is parsed here.
inline constexpr const char* kRelayScript = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quenroShell;
  if (!handler) return;
  const doc = document;
  const page = Array.from(crypto.getRandomValues(new Uint8Array(16)),
                          (byte) => byte.toString(16).padStart(2, "0")).join("");
  Object.defineProperty(window, "__quenroShellDeliver", {
    value: (mark, type, detail) => {
      if (mark === page) doc.dispatchEvent(new CustomEvent(type, { detail }));
    },
  });
  doc.addEventListener("quenro-shell:invoke", (event) => {
    if (typeof event.detail === "string") handler.postMessage(page + "\n" + event.detail);
  });
})();)JS";

// The native side's call of the relay's receiver above, the same text for
// every answer; `page`, `type` and `detail` are the call's arguments.
inline constexpr const char* kRelayDeliverCall = "window.__quenroShellDeliver?.(page, type, detail);";

}  // namespace quenro::shell::gtk
