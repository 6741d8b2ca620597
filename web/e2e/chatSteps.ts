// What the chat tests share: the stand-in's record of every chat, the choice
// of its scripted agent, and the page's side of a conversation.
import type { Page } from "playwright-core";
import type { BrowserTest, StandInService } from "./harness";

export interface SeenRequest {
  kind: "turn" | "approval" | "output";
  status: number;
  body: Record<string, any>;
  at: number;
}

export interface SeenJob {
  id: string;
  status: string;
  requests: SeenRequest[];
  reattaches: (number | null)[];
}

export async function chatJobs(service: StandInService): Promise<SeenJob[]> {
  return ((await service.control("GET", "/__test/chat/jobs")) as { jobs: SeenJob[] }).jobs;
}

// Every tool result and rejection the stand-in received, in order.
export async function sentOutputs(service: StandInService): Promise<SeenRequest[]> {
  return (await chatJobs(service)).flatMap((j) => j.requests).filter((r) => r.kind === "output");
}

// The agent the next new chat gets.
export async function chooseAgent(service: StandInService, agent: string, params: Record<string, unknown> = {}): Promise<void> {
  await service.control("POST", "/__test/chat/agent", { agent, params });
}

// The chat panel of `scene`, its new chat answered by `agent`.
export async function openChat(ui: BrowserTest, agent: string, params: Record<string, unknown> = {}, scene = "scn_launch"): Promise<Page> {
  await chooseAgent(ui.stage.service, agent, params);
  await ui.page.goto(`${ui.stage.app.url}/?v2chat=${encodeURIComponent(scene)}`);
  return ui.page;
}

export async function say(page: Page, text: string): Promise<void> {
  await page.locator(".quenro-chat-input").fill(text);
  await page.getByRole("button", { name: "Send" }).click();
}

// When each request the page sends to the service for `matches` went out.
export function requestTimes(page: Page, matches: (url: URL, method: string) => boolean): number[] {
  const times: number[] = [];
  page.on("request", (r) => {
    if (matches(new URL(r.url()), r.method())) times.push(Date.now());
  });
  return times;
}

// When the page itself began each request for `matches` from now on, by its
// own clock (its resource timing, where a request shows once answered). The
// waits between them hold however late a busy test process hears of them.
export async function requestStarts(page: Page, matches: (url: URL) => boolean): Promise<() => Promise<number[]>> {
  await page.evaluate(() => performance.setResourceTimingBufferSize(10_000));
  const starts = () => page.evaluate(() => performance.getEntriesByType("resource").map((entry) => [entry.name, entry.startTime] as const));
  const earlier = (await starts()).length;
  return async () =>
    (await starts())
      .slice(earlier)
      .filter(([name]) => matches(new URL(name)))
      .map(([, start]) => start);
}

export const gaps = (times: number[]) => times.slice(1).map((t, i) => t - times[i]!);

export const conversation = (page: Page) => page.getByRole("log", { name: "Conversation" });

// The Send button again, not the "…" of a running operation.
export const idle = (page: Page) => page.getByRole("button", { name: "Send" }).and(page.getByText("Send")).waitFor();

// A picture to answer every image address a test's files name.
export const ONE_PIXEL_PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
