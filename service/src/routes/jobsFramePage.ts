import type { ReadyMode, Turn } from "./jobsFrameState.ts";
import { escapeHtml } from "../http/notice.ts";

export interface PageBoot {
  page: "v2-job" | "v2-chat";
  jobId: string | null;
  sceneId: string;
  title: string;
  turns: Turn[];
  ready: ReadyMode;
  signedIn: boolean;
}

// JSON inside a script element: "<" is escaped so no text can close it.
function scriptJson(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}


// The service's job page, as small as the protocol allows: it says when it
// can take a message, shows what it is sent, creates the job on the first
// message of a new chat and reports it, and scrolls when asked.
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
  .turn { max-width: 85%; padding: 9px 13px; border-radius: 14px; white-space: pre-wrap; overflow-wrap: anywhere; }
  .turn.user { align-self: flex-end; background: #2a2a2a; }
  .turn.agent { align-self: flex-start; background: #222; border: 1px solid #333; }
  .files { display: block; margin-top: 4px; font-size: 12px; color: #9a9a9a; }
  .empty, .note { color: #9a9a9a; text-align: center; padding: 40px 16px; }
  .note.error { color: #ff7a70; }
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
  let scrolls = 0;

  function show(turn) {
    const item = document.createElement("div");
    item.className = "turn " + turn.role;
    item.textContent = turn.text;
    if (turn.files && turn.files.length) {
      const files = document.createElement("span");
      files.className = "files";
      files.textContent = turn.files.length + (turn.files.length === 1 ? " file" : " files");
      item.appendChild(files);
    }
    list.appendChild(item);
    note.textContent = "";
  }

  if (!boot.signedIn) note.textContent = "Sign in to Quenro to see this job.";
  else if (boot.turns.length === 0) note.textContent = "Ask for anything in this scene.";
  boot.turns.forEach(show);

  async function deliver(message) {
    show({ role: "user", text: message.text, files: message.files });
    const path = jobId ? "/v2-job/" + encodeURIComponent(jobId) + "/messages" : "/v2-chat/" + encodeURIComponent(boot.sceneId) + "/jobs";
    const response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer " + apiKey },
      body: JSON.stringify(message),
    });
    if (!response.ok) {
      note.className = "note error";
      note.textContent = "Could not send: " + (await response.text());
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
