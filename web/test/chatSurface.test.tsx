import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ChatMessage, ToolCall } from "../src/chat/types";
import { ChatMessageList } from "../src/chat/surface/ChatMessageList";
import { sliceEnd, TEXT_SLICE } from "../src/chat/surface/textSlices";
import { ChatComposer } from "../src/chat/surface/ChatComposer";
import { ChatParts } from "../src/chat/surface/ChatParts";
import { CreditsCard } from "../src/chat/surface/CreditsCard";
import { FileView } from "../src/chat/surface/FileView";
import { FILES_PER_OPENING } from "../src/chat/surface/FileRow";
import { ProgramRow } from "../src/program/ProgramRow";
import { QuestionStepper } from "../src/program/QuestionStepper";

const noop = () => {};
const call = (id: string, extra: Partial<ToolCall> = {}): ToolCall => ({ id, name: "lookup_page", input: { q: id }, status: "completed", ...extra });
const parts = (calls: ToolCall[]) => calls.map((tool) => ({ type: "tool", tool }) as const);

describe("tool rows in the transcript", () => {
  it.each<[string, Partial<ToolCall>, string[]]>([
    ["running", { status: "running" }, []],
    ["waiting for review", { status: "suspended" }, ["Approve", "Reject"]],
    ["waiting for this computer", { status: "suspended", target: "client" }, ["Run", "Reject"]],
    ["failed", { status: "failed", error: "boom" }, []],
    ["rejected", { status: "rejected" }, []],
  ])("a %s call shows its status and the buttons it needs", (_, extra, buttons) => {
    const approve = vi.fn();
    const reject = vi.fn();
    const { container } = render(<ChatParts parts={parts([call("c1", extra)])} role="assistant" approve={approve} reject={reject} />);
    expect(container.querySelector(`.quenro-chat-op-${extra.status}`)).not.toBeNull();
    for (const name of buttons) fireEvent.click(screen.getByRole("button", { name }));
    if (buttons.length) {
      expect(approve).toHaveBeenCalledWith("c1");
      expect(reject).toHaveBeenCalledWith("c1");
    }
  });

  it("folds a run of more than five calls and opens it onto every row", () => {
    const calls = Array.from({ length: 8 }, (_, i) => call(`c${i}`, { name: `tool_${i}` }));
    const { container } = render(<ChatParts parts={parts(calls)} role="assistant" approve={noop} reject={noop} />);
    expect(screen.getByText("8 ops")).toBeTruthy();
    expect(container.querySelectorAll(".quenro-chat-op")).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "▸ 3 more rows" }));
    expect(container.querySelectorAll(".quenro-chat-op")).toHaveLength(8);
    fireEvent.click(screen.getByRole("button", { name: "▾ Show fewer rows" }));
    expect(container.querySelectorAll(".quenro-chat-op")).toHaveLength(5);
  });

  it("shows text before a tool call as an aside and child calls under their program", () => {
    const program = call("p", { name: "run_program", status: "running", input: { title: "Audit", program: [{ op: "web.fetch" }, { op: "docs.write" }] } });
    const child = call("k", { name: "fetch", parentId: "p", status: "running" });
    const { container } = render(
      <ChatParts parts={[{ type: "text", text: "Let me check." }, ...parts([program, child]), { type: "text", text: "Done." }]} role="assistant" approve={noop} reject={noop} />,
    );
    expect(container.querySelector(".quenro-chat-text-interstitial")?.textContent).toBe("Let me check.");
    const steps = container.querySelectorAll(".quenro-chat-step");
    expect([...steps].map((s) => s.className.match(/quenro-chat-op-(\w+)/)![1])).toEqual(["running", "pending"]);
  });
});

describe("program row", () => {
  const nine = Array.from({ length: 9 }, (_, i) => ({ op: `t.step${i + 1}` }));
  const done = Array.from({ length: 6 }, (_, i) => call(`s${i}`, { name: `step${i + 1}`, parentId: "p", durationMs: 10 }));

  it("follows a running program in a window of five steps", () => {
    const { container } = render(<ProgramRow call={call("p", { name: "run_program", status: "running", input: { program: nine } })} count={1} live={done} approve={noop} reject={noop} />);
    const names = () => [...container.querySelectorAll(".quenro-chat-step .quenro-chat-op-name")].map((n) => n.textContent);
    expect(names()).toEqual(["Step2", "Step3", "Step4", "Step5", "Step6"]);
    expect(screen.getByText("+3 more steps")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "▸ +1 earlier op" }));
    expect(names()).toHaveLength(9);
    expect(screen.getByRole("button", { name: "▾ collapse" })).toBeTruthy();
  });

  it("folds a finished program into one row, open at first only when it failed", () => {
    const finished = (status: string) => call("p", { name: "run_program", status, input: { title: "Nightly audit", program: nine.slice(0, 2) }, output: { bindings: { summary: "All green" } } });
    const { container, rerender } = render(<ProgramRow call={finished("completed")} count={1} live={done.slice(0, 2)} approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-op-summary")?.textContent).toBe("All green");
    expect(container.querySelector(".quenro-chat-steps")).toBeNull();
    fireEvent.click(screen.getByRole("button", { expanded: false }));
    expect(container.querySelector(".quenro-chat-op-fold-title")?.textContent).toBe("Nightly audit");
    rerender(<ProgramRow key="again" call={finished("failed")} count={1} live={done.slice(0, 2)} approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-steps")).not.toBeNull();
  });

  it("shows a program given as text as its summary, with nothing to open", () => {
    const { container } = render(<ProgramRow call={call("p", { name: "run_program", status: "completed", input: { program: "fetch then write" } })} count={1} live={[]} approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-op-summary")?.textContent).toBe("fetch then write");
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("question stepper", () => {
  const ask = (questions: unknown[], extra: Partial<ToolCall> = {}) => call("q", { name: "ask_user", status: "suspended", input: { questions }, ...extra });

  it("walks through the kinds and sends the answers as the call's result", async () => {
    const approve = vi.fn(() => Promise.resolve());
    render(
      <QuestionStepper
        call={ask([
          { question: "Who?", options: ["Leadership", "Marketing"] },
          { question: "Which?", multiSelect: true, options: ["Funnel", "Revenue"] },
          { question: "When?" },
        ])}
        approve={approve}
      />,
    );
    expect(screen.getByText("Question 1 of 3")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Back" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Question 3" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: /Leadership/ }));
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    fireEvent.click(screen.getByRole("checkbox", { name: /Revenue/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /Funnel/ }));
    fireEvent.change(screen.getByPlaceholderText("Or type your own answer…"), { target: { value: "Churn" } });
    fireEvent.keyDown(screen.getByPlaceholderText("Or type your own answer…"), { key: "Enter" });
    const free = screen.getByPlaceholderText("Type your answer");
    expect(document.activeElement).toBe(free);
    expect((screen.getByRole("button", { name: "Submit" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(free, { target: { value: "Friday" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Submit" })));
    expect(approve).toHaveBeenCalledWith("q", { result: { answers: { "Who?": "Leadership", "Which?": ["Revenue", "Funnel", "Churn"], "When?": "Friday" } } });
    expect(screen.getAllByText(/Leadership|Revenue|Funnel|Churn|Friday/).map((p) => p.textContent)).toEqual(["Leadership", "Revenue", "Funnel", "Churn", "Friday"]);
  });

  it("one single-choice question: no step bar, no Back, and typing clears the choice", () => {
    render(<QuestionStepper call={ask([{ question: "Who?", options: ["A", "B"] }])} approve={noop} />);
    expect(screen.queryByText(/Question 1 of/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    fireEvent.click(screen.getByRole("radio", { name: "A" }));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "C" } });
    expect(screen.getByRole("radio", { name: "A" }).getAttribute("aria-checked")).toBe("false");
  });

  it.each<[string, Partial<ToolCall>, string[]]>([
    ["a rejected call is dismissed", { status: "rejected" }, ["Dismissed", "Dismissed"]],
    ["a finished call shows the service's answers", { status: "completed", output: { answers: { "Who?": "B", "Which?": ["X", "Y"] } } }, ["B", "X", "Y"]],
    ["a finished call without answers has none", { status: "completed", output: {} }, ["No answer", "No answer"]],
  ])("%s", (_, extra, shown) => {
    const { container } = render(<QuestionStepper call={ask([{ question: "Who?" }, { question: "Which?" }], extra)} approve={noop} />);
    expect([...container.querySelectorAll(".quenro-chat-ask-pill, .quenro-chat-ask-none")].map((n) => n.textContent)).toEqual(shown);
  });
});

describe("credits card and files", () => {
  it("links to the account page with the token and the scene, in the same view", () => {
    render(<CreditsCard serviceUrl="https://svc.test" token="tok" sceneId="scn_1" />);
    const link = screen.getByRole("link", { name: /Add credits/ });
    expect(link.getAttribute("href")).toBe("https://svc.test/account?token=tok&scene_id=scn_1");
    expect(link.getAttribute("target")).toBe("_self");
    expect(screen.getByText("Out of compute credits")).toBeTruthy();
  });

  it("shows a document as a named link in a new window and leaves other addresses out", () => {
    const { container } = render(
      <>
        <FileView url="https://x.test/files/report%20final.pdf" />
        <FileView url="javascript:alert(1)" />
        <FileView url={undefined} />
      </>,
    );
    const link = screen.getByRole("link", { name: "report final.pdf" });
    expect([link.getAttribute("target"), link.getAttribute("title")]).toEqual(["_blank", "report final.pdf"]);
    expect(container.querySelectorAll("a, img, video, audio")).toHaveLength(1);
  });
});

describe("a run of file parts", () => {
  const files = (count: number, at = 0) => Array.from({ length: count }, (_, i) => ({ type: "file", url: `https://x.test/files/${at + i}.png` }) as const);
  const shown = (container: HTMLElement) => [...container.querySelectorAll(".quenro-chat-file img")].map((img) => img.getAttribute("alt"));

  it.each<[string, readonly { type: string; url?: unknown }[], number, string | null]>([
    ["of six is shown whole", files(6), 6, null],
    ["of seven shows its first six and folds one", files(7), 6, "▸ 1 more file"],
    ["of two thousand folds all but six", files(2_000), 6, "▸ 1,994 more files"],
    ["counts no part without an address", [...files(6), { type: "file", url: 5 }, { type: "file" }], 6, null],
    ["shows only web addresses among its first files", [{ type: "file", url: "javascript:alert(1)" }, ...files(7)], 6, "▸ 1 more file"],
    ...(["data:image/png;base64,AAAA", "frame-1.png", "javascript:alert(1)", "mailto:a@x.test"] as const).map(
      (address): [string, { type: string; url?: unknown }[], number, string | null] => [`counts no ${address.split(/[:,]/)[0]} address it would not draw`, [...files(6), ...Array.from({ length: 1_000 }, () => ({ type: "file", url: address }))], 6, null],
    ),
    ["counts only the web files among others", [...files(6), ...Array.from({ length: 1_000 }, (_, i) => ({ type: "file", url: `frame-${i}.png` })), ...files(4, 6)], 6, "▸ 4 more files"],
  ])("%s", (_, run, drawn, more) => {
    const { container } = render(<ChatParts parts={[{ type: "text", text: "Here they are." }, ...run]} role="assistant" approve={noop} reject={noop} />);
    expect(container.querySelectorAll(".quenro-chat-file")).toHaveLength(drawn);
    expect(screen.queryByRole("button", { name: /more file/ })?.textContent ?? null).toBe(more);
  });

  it("opens onto every file, in order, and folds again", () => {
    const { container } = render(<ChatParts parts={files(9)} role="user" approve={noop} reject={noop} />);
    expect(shown(container)).toEqual(["0.png", "1.png", "2.png", "3.png", "4.png", "5.png"]);
    fireEvent.click(screen.getByRole("button", { name: "▸ 3 more files" }));
    expect(shown(container)).toEqual(["0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png"]);
    expect(screen.getByRole("button", { name: "▾ Show fewer files" }).getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "▾ Show fewer files" }));
    expect(shown(container)).toHaveLength(6);
  });

  it("opens a run of thousands a bounded step at a time", () => {
    const { container } = render(<ChatParts parts={files(1_000)} role="assistant" approve={noop} reject={noop} />);
    const steps: [number, string][] = [];
    for (;;) {
      const button = screen.getByRole("button", { name: /more files|Show fewer/ });
      steps.push([container.querySelectorAll(".quenro-chat-file").length, button.textContent!]);
      if (button.textContent!.includes("Show fewer")) break;
      fireEvent.click(button);
    }
    const presses = Math.ceil(994 / FILES_PER_OPENING);
    const after = (opened: number) => 6 + opened * FILES_PER_OPENING;
    expect(steps).toEqual([
      ...Array.from({ length: presses }, (_, opened): [number, string] => [after(opened), `▸ ${(1_000 - after(opened)).toLocaleString("en-US")} more files`]),
      [1_000, "▾ Show fewer files"],
    ]);
    fireEvent.click(screen.getByRole("button", { name: "▾ Show fewer files" }));
    expect(container.querySelectorAll(".quenro-chat-file")).toHaveLength(6);
  });

  it("folds each run apart: files after a text are a run of their own", () => {
    const { container } = render(<ChatParts parts={[...files(8), { type: "text", text: "and" }, ...files(3, 8)]} role="user" approve={noop} reject={noop} />);
    expect(container.querySelectorAll(".quenro-chat-files")).toHaveLength(2);
    expect(shown(container)).toEqual(["0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "8.png", "9.png", "10.png"]);
    expect(screen.getByRole("button", { name: "▸ 2 more files" })).toBeTruthy();
  });
});

describe("a text too long to draw at once", () => {
  const paragraphs = (count: number) => Array.from({ length: count }, (_, i) => `Paragraph ${i} of the report, with **some** words.`).join("\n\n");
  const drawnText = (container: HTMLElement) => container.textContent!.replace(/▸.*$/, "");

  it.each([
    ["a reply", "assistant", ".quenro-chat-md"],
    ["a user's text", "user", ".quenro-chat-user-text"],
  ] as const)("draws %s a slice at a time, each press the next one, until all is drawn", (_, role, slice) => {
    const text = paragraphs(3_000);
    const { container } = render(<ChatParts parts={[{ type: "text", text }]} role={role} approve={noop} reject={noop} />);
    const presses: [number, string][] = [];
    for (let more = screen.queryByRole("button", { name: /more characters$/ }); more !== null; more = screen.queryByRole("button", { name: /more characters$/ })) {
      const drawn = drawnText(container).length;
      presses.push([container.querySelectorAll(slice).length, more.textContent!]);
      expect(drawn).toBeLessThanOrEqual(presses.length * TEXT_SLICE);
      fireEvent.click(more);
    }
    expect(presses.map(([slices]) => slices)).toEqual(presses.map((_, i) => i + 1));
    expect(presses[0]).toEqual([1, `▸ ${(text.length - sliceEnd(text, 0)).toLocaleString("en-US")} more characters`]);
    // Every paragraph is drawn once, in order, none cut in two.
    const drawn = [...container.querySelectorAll(slice)].map((el) => el.textContent).join("\n");
    expect(drawn.match(/Paragraph \d+/g)).toEqual(text.match(/Paragraph \d+/g));
  });

  it("opens a long thought a slice at a time and peeks at its start only", () => {
    const text = `${"Weighing the funnel. ".repeat(5_000)}END`;
    const { container } = render(<ChatParts parts={[{ type: "reasoning", text }]} role="assistant" approve={noop} reject={noop} />);
    expect(container.querySelector(".quenro-chat-reasoning-peek")!.textContent!.length).toBeLessThanOrEqual(400);
    fireEvent.click(screen.getByRole("button", { name: /Thinking/ }));
    expect(container.querySelector(".quenro-chat-reasoning-text")!.textContent!.length).toBeLessThan(TEXT_SLICE + 100);
    expect(screen.getByRole("button", { name: /more characters$/ })).toBeTruthy();
  });

  it.each([
    ["at the last paragraph break", `${"a".repeat(15)}\n\n${"b".repeat(10)}\n${"c".repeat(10)}`, 17],
    ["else at the last line break", `${"a".repeat(12)}\n${"b".repeat(20)}`, 13],
    ["else after the last blank", `${"a".repeat(12)} ${"b".repeat(20)}`, 13],
    ["else at the size", "a".repeat(40), 20],
    ["never inside a surrogate pair", `${"a".repeat(19)}😀${"a".repeat(20)}`, 19],
    ["but not in the first half of it", `aa\n\n${"b".repeat(40)}`, 20],
    ["at the end of a shorter text", "a\n\nb", 4],
  ])("cuts a slice %s", (_, text, end) => {
    expect(sliceEnd(text, 0, 20)).toBe(end);
  });
});

describe("a transcript too long to draw at once", () => {
  const conversation = (count: number): ChatMessage[] =>
    Array.from({ length: count }, (_, i) => ({ id: `m${i}`, role: i % 2 === 0 ? "user" : "assistant", parts: [{ type: "text", text: `Message ${i}` }] }));
  const drawnIds = (container: HTMLElement) => [...container.querySelectorAll(".quenro-chat-msg")].map((el) => el.textContent!.match(/Message (\d+)/)![1]);

  it("draws its newest messages and each press on \"earlier\" a budget's worth more, in order", () => {
    const messages = conversation(1_000);
    const { container } = render(<ChatMessageList messages={messages} isStreaming={false} approve={noop} reject={noop} />);
    const first = drawnIds(container);
    expect(first.length).toBeGreaterThan(20);
    expect(first.at(-1)).toBe("999");
    const earlier = screen.getByRole("button", { name: /earlier messages$/ });
    expect(earlier.textContent).toBe(`▴ Show ${1_000 - first.length} earlier messages`);
    fireEvent.click(earlier);
    const second = drawnIds(container);
    expect(Math.abs(second.length - 2 * first.length)).toBeLessThanOrEqual(1);
    expect(second.slice(-first.length)).toEqual(first);
    for (let earlier = container.querySelector("button.quenro-chat-earlier"); earlier !== null; earlier = container.querySelector("button.quenro-chat-earlier")) fireEvent.click(earlier);
    expect(drawnIds(container)).toEqual(messages.map((_, i) => String(i)));
  });

  it("takes nothing off the top while the conversation grows", () => {
    const messages = conversation(1_000);
    const view = render(<ChatMessageList messages={messages} isStreaming={false} approve={noop} reject={noop} />);
    const first = drawnIds(view.container)[0];
    const reply = (text: string): ChatMessage => ({ id: "reply", role: "assistant", parts: [{ type: "text", text }] });
    for (const text of ["Message 1000 begins", `Message 1000 ${"goes on. ".repeat(3_000)}`]) {
      view.rerender(<ChatMessageList messages={[...messages, reply(text)]} isStreaming approve={noop} reject={noop} />);
      expect(drawnIds(view.container)[0]).toBe(first);
    }
    // A list without that message (a snapshot's newest) is drawn afresh.
    const newest = conversation(1_000).slice(950).map((message) => ({ ...message, id: `snapshot-${message.id}` }));
    view.rerender(<ChatMessageList messages={newest} isStreaming={false} approve={noop} reject={noop} />);
    expect(drawnIds(view.container)[0]).toBe("950");
  });

  it("draws a short one whole", () => {
    const { container } = render(<ChatMessageList messages={conversation(20)} isStreaming={false} approve={noop} reject={noop} />);
    expect(drawnIds(container)).toHaveLength(20);
    expect(screen.queryByRole("button", { name: /earlier message/ })).toBeNull();
  });
});

describe("chat composer", () => {
  const box = () => screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;

  it("keeps text typed while the turn ran and clears only what was sent", async () => {
    let finish = noop;
    const send = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<ChatComposer isStreaming={false} send={send} draftKey="k" />);
    fireEvent.change(box(), { target: { value: "  first question " } });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(send).toHaveBeenCalledWith("first question");
    expect(box().value).toBe("  first question ");
    fireEvent.change(box(), { target: { value: "  first question and a follow-up" } });
    await act(async () => finish());
    expect(box().value).toBe("and a follow-up");
    expect(localStorage.getItem("quenro.chat.composer.draft.k")).toBe("and a follow-up");
  });

  // Leaving the panel while the reply still streams and coming back shows
  // no sent text as a draft: only what was typed after Send.
  it.each([
    ["nothing typed after Send", "where are the logs?", ""],
    ["a follow-up typed after Send", "where are the logs? and the config", "and the config"],
  ])("keeps no sent text as the draft of a turn still running, with %s", (_, typed, kept) => {
    const send = vi.fn(() => new Promise<void>(() => {}));
    const first = render(<ChatComposer isStreaming={false} send={send} draftKey="k" />);
    fireEvent.change(box(), { target: { value: "where are the logs?" } });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(send).toHaveBeenCalledWith("where are the logs?");
    fireEvent.change(box(), { target: { value: typed } });
    expect(box().value).toBe(typed);
    first.unmount();
    render(<ChatComposer isStreaming={false} send={send} draftKey="k" />);
    expect(box().value).toBe(kept);
  });

  it("clears the box and the draft after a failed turn too", async () => {
    localStorage.setItem("quenro.chat.composer.draft.k", "stored");
    render(<ChatComposer isStreaming={false} send={() => Promise.reject(new Error("no"))} draftKey="k" />);
    expect(box().value).toBe("stored");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Send" })));
    expect(box().value).toBe("");
    expect(localStorage.getItem("quenro.chat.composer.draft.k")).toBeNull();
  });

  it.each<[string, string, boolean, boolean]>([
    ["blanks send nothing", "   ", false, false],
    ["Shift+Enter is a line break", "hi", true, false],
    ["Enter sends", "hi", false, true],
  ])("%s", (_, text, shiftKey, sent) => {
    const send = vi.fn(() => Promise.resolve());
    render(<ChatComposer isStreaming={false} send={send} />);
    fireEvent.change(box(), { target: { value: text } });
    fireEvent.keyDown(box(), { key: "Enter", shiftKey });
    expect(send).toHaveBeenCalledTimes(sent ? 1 : 0);
  });

  it("takes the draft of a new key and is disabled while the engine streams", () => {
    localStorage.setItem("quenro.chat.composer.draft.b", "other scene");
    const { rerender } = render(<ChatComposer isStreaming={false} send={() => Promise.resolve()} draftKey="a" />);
    rerender(<ChatComposer isStreaming send={() => Promise.resolve()} draftKey="b" />);
    expect(box().value).toBe("other scene");
    const send = within(document.body).getByRole("button", { name: "Send" }) as HTMLButtonElement;
    expect([send.disabled, send.textContent]).toEqual([true, "…"]);
  });
});
