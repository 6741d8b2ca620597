import type { ReadyMode, Turn } from "./jobsFrameState.ts";
import { escapeHtml } from "../http/notice.ts";

export interface PageBoot {
  page: "v2-job" | "v2-chat";
  jobId: string | null;
  sceneId: string;
  title: string;
  turns: Turn[];
  // The response an approval answers, while a step waits for one.
  responseId: string | null;
  ready: ReadyMode;
  signedIn: boolean;
}

// JSON inside a script element: "<" is escaped so no text can close it.
function scriptJson(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}


// The service's job page, as small as the protocol allows: it says when it
// can take a message, shows the job's messages and what it is sent, creates
// the job on the first message of a new chat and reports it, scrolls when
// asked, and lets the user approve or reject a step that waits, through the
// chat's own approval and rejection requests.
export function framePage(boot: PageBoot): string {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(boot.title)}</title>
<style>
  :root { color-scheme: dark; }
  body { margin: 0; background: #181818; color: #e8e8e8; font: 14px/1.5 system-ui, sans-serif; }
  main { display: flex; flex-direction: column; gap: 10px; padding: 18px 16px 28px; }
  .turn { max-width: 85%; padding: 9px 13px; border-radius: 14px; overflow-wrap: anywhere; }
  .turn .text { white-space: pre-wrap; }
  .turn.user { align-self: flex-end; background: #2a2a2a; }
  .turn.agent { align-self: flex-start; background: #222; border: 1px solid #333; }
  .files { display: flex; flex-wrap: wrap; gap: 6px; margin-top: 6px; }
  .file { display: inline-flex; align-items: center; gap: 6px; max-width: 100%; padding: 4px 10px; border-radius: 8px; background: #333; color: #e8e8e8; font-size: 12px; text-decoration: none; }
  a.file:hover { background: #3b3b3b; text-decoration: underline; }
  .file::before { content: ""; width: 10px; height: 12px; flex: none; border: 1.5px solid #9a9a9a; border-radius: 2px; }
  .step { display: flex; align-items: center; gap: 6px; margin: 0 0 6px; font-size: 12px; color: #9a9a9a; }
  .step.done::before { content: "✓"; color: #34c759; }
  .step.rejected::before { content: "✕"; color: #ff7a70; }
  .step.failed::before { content: "!"; color: #ff7a70; font-weight: 700; }
  .step.running::before { content: "◌"; color: #f0a500; }
  .approval { margin: 8px 0 2px; padding: 10px 12px; border: 1px solid #f0a50066; border-radius: 10px; background: #f0a50012; }
  .approval-title { margin: 0 0 8px; font-weight: 600; color: #f5c451; }
  .approval-actions { display: flex; gap: 8px; }
  .approval button { font: inherit; font-size: 13px; padding: 5px 14px; border-radius: 8px; border: 1px solid #555; background: #2a2a2a; color: #e8e8e8; cursor: pointer; }
  .approval button.approve { background: #f0a500; border-color: #f0a500; color: #181818; font-weight: 600; }
  .approval button:disabled { opacity: 0.5; cursor: default; }
  .approval-outcome { margin: 0; color: #9a9a9a; font-size: 12px; }
  .empty, .note { color: #9a9a9a; text-align: center; padding: 40px 16px; }
  .note:empty { display: none; }
  .note.error { color: #ff7a70; padding: 8px 16px; }
</style>
</head>
<body>
<main id="turns" aria-live="polite"></main>
<p id="note" class="note" role="status"></p>
<script id="boot" type="application/json">${scriptJson(boot)}</script>
<script>
(() => {
  const boot = JSON.parse(document.getElementById("boot").textContent);
  const apiKey = new URLSearchParams(location.search).get("apiKey");
  const list = document.getElementById("turns");
  const note = document.getElementById("note");
  let jobId = boot.jobId;
  let responseId = boot.responseId;
  let scrolls = 0;

  const element = (tag, className, text) => {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  };
  const fileName = (url) => {
    try { return decodeURIComponent(new URL(url).pathname.split("/").filter(Boolean).pop() || url); } catch { return url; }
  };
  const webAddress = (url) => {
    try { return ["http:", "https:"].includes(new URL(url).protocol); } catch { return false; }
  };

  function fileLink(file) {
    const name = typeof file === "string" ? fileName(file) : file.name;
    const url = typeof file === "string" ? file : file.url;
    if (!webAddress(url)) return element("span", "file", name);
    const link = element("a", "file", name);
    link.href = url;
    link.target = "_blank";
    link.rel = "noopener noreferrer";
    return link;
  }

  function show(turn) {
    const item = element("div", "turn " + turn.role);
    const steps = turn.steps || [];
    // Steps taken lead into the words; a step that waits follows them.
    steps.filter((s) => s.state !== "pending").forEach((step) => item.appendChild(element("p", "step " + step.state, step.title)));
    const text = element("div", "text", turn.text || "");
    item.appendChild(text);
    steps.filter((s) => s.state === "pending").forEach((step) => item.appendChild(approvalCard(step)));
    if (turn.files && turn.files.length) {
      const files = element("div", "files");
      turn.files.forEach((file) => files.appendChild(fileLink(file)));
      item.appendChild(files);
    }
    list.appendChild(item);
    if (!note.classList.contains("error")) note.textContent = "";
    return text;
  }

  function approvalCard(step) {
    const card = element("div", "approval");
    card.setAttribute("role", "group");
    card.setAttribute("aria-label", "Approval needed");
    card.appendChild(element("p", "approval-title", step.title));
    const actions = element("div", "approval-actions");
    const approve = element("button", "approve", "Approve");
    const reject = element("button", "reject", "Reject");
    approve.type = reject.type = "button";
    actions.append(approve, reject);
    card.appendChild(actions);
    const answer = async (approved) => {
      approve.disabled = reject.disabled = true;
      const ok = await answerStep(step, approved);
      if (!ok) {
        approve.disabled = reject.disabled = false;
        return;
      }
      actions.replaceWith(element("p", "approval-outcome", approved ? "Approved" : "Rejected"));
    };
    approve.addEventListener("click", () => answer(true));
    reject.addEventListener("click", () => answer(false));
    return card;
  }

  // The chat's own requests: an approval of the waiting call, or its output
  // "user_declined" as the rejection. The answer streams the agent's next
  // words, which go into a new reply as they arrive.
  async function answerStep(step, approved) {
    const path = approved
      ? "/v1/responses/" + encodeURIComponent(responseId) + "/approve_tool?stream_detail=verbose"
      : "/v1/responses?stream_detail=verbose";
    const body = approved
      ? { tool_call_id: step.id, stream: true }
      : { previous_response_id: responseId, input: [{ type: "function_call_output", call_id: step.id, output: "user_declined" }], stream: true };
    const response = await post(path, body);
    if (!response.ok) return failed(refusal("answer", response.status));
    note.className = "note";
    note.textContent = "";
    const reply = show({ role: "agent", text: "" });
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffer = "";
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      buffer += decoder.decode(value, { stream: true });
      let end;
      while ((end = buffer.indexOf("\\n\\n")) >= 0) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const name = (/^event: (.*)$/m.exec(block) || [])[1];
        const data = (/^data: (.*)$/m.exec(block) || [])[1];
        if (!data) continue;
        let event;
        try { event = JSON.parse(data); } catch { continue; }
        if (name === "response.created" && event.response) responseId = event.response.id;
        if (name === "response.output_text.delta") reply.textContent = (reply.textContent + event.delta).replace(/^\\s+/, "");
      }
    }
    return true;
  }

  // A request that never got an answer reads as status 0.
  async function post(path, body) {
    try {
      return await fetch(path, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: "Bearer " + apiKey },
        body: JSON.stringify(body),
      });
    } catch {
      return { ok: false, status: 0 };
    }
  }

  // What a refusal means to the person on the page, in words of its own: the
  // service's text names ids and internals nobody here can act on.
  const REFUSALS = {
    answer: {
      404: "This step no longer waits for an answer. It may have been answered already.",
      409: "This step is not ready for an answer yet. Try again in a moment.",
      other: "Quenro could not take your answer. Try again in a moment.",
    },
    send: {
      404: "This job is no longer here to take messages.",
      other: "Your message was not sent. Try again in a moment.",
    },
  };
  function refusal(kind, status) {
    if (status === 0) return "Quenro could not be reached. Check your connection and try again.";
    if (status === 401) return "Your sign-in has ended. Sign in to Quenro again to go on.";
    return REFUSALS[kind][status] || REFUSALS[kind].other;
  }

  function failed(message) {
    note.className = "note error";
    note.textContent = message;
    return false;
  }

  if (!boot.signedIn) note.textContent = "Sign in to Quenro to see this job.";
  else if (boot.turns.length === 0) note.textContent = "Ask for anything in this scene.";
  boot.turns.forEach(show);

  async function deliver(message) {
    show({ role: "user", text: message.text, files: message.files });
    const path = jobId ? "/v2-job/" + encodeURIComponent(jobId) + "/messages" : "/v2-chat/" + encodeURIComponent(boot.sceneId) + "/jobs";
    const response = await post(path, message);
    if (!response.ok) {
      failed(refusal("send", response.status));
      return;
    }
    const answer = await response.json();
    if (answer.reply) show(answer.reply);
    if (!jobId && typeof answer.jobId === "string") {
      jobId = answer.jobId;
      parent.postMessage({ type: "quenro:jobCreated", jobId }, "*");
    }
  }

  addEventListener("message", (event) => {
    if (event.source !== parent) return;
    const data = event.data;
    if (!data || typeof data !== "object") return;
    if (data.type === "quenro:scrollToBottom") {
      document.body.dataset.scrolls = String(++scrolls);
      scrollTo(0, document.body.scrollHeight);
    } else if (data.type === "quenro:send" && typeof data.text === "string") {
      deliver({
        text: data.text,
        files: Array.isArray(data.files) ? data.files : [],
        agent_id: typeof data.agent_id === "string" ? data.agent_id : undefined,
        anchors: Array.isArray(data.anchors) ? data.anchors : undefined,
      });
    }
  });

  const ready = () => parent.postMessage({ type: "quenro:ready" }, "*");
  if (boot.signedIn && (boot.ready === "now" || boot.ready === "twice")) ready();
  if (boot.signedIn && boot.ready === "twice") ready();
  if (boot.signedIn && boot.ready === "after-load") addEventListener("load", () => setTimeout(ready, 50));
})();
</script>
</body>
</html>
`;
}
