// The composer's agent list follows its scene: a new scene asks for its own
// list, and an answer for the scene left behind changes nothing.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Composer } from "../src/composer/Composer";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}

const listOf = (...names: string[]) => ({ agents: names.map((name) => ({ id: `agt_${name.toLowerCase()}`, display_name: name })) });

describe("the agent list when the scene changes", () => {
  it("is asked for anew, and the previous scene's late answer is ignored", async () => {
    const answers = { scn_1: deferred<unknown>(), scn_2: deferred<unknown>() };
    const fetchAgents = vi.fn((sceneId: string) => answers[sceneId as keyof typeof answers].promise);
    const onSend = vi.fn(async () => {});
    const view = render(<Composer sceneId="scn_1" onSend={onSend} fetchAgents={fetchAgents} />);
    view.rerender(<Composer sceneId="scn_2" onSend={onSend} fetchAgents={fetchAgents} />);
    expect(fetchAgents.mock.calls.map(([scene]) => scene)).toEqual(["scn_1", "scn_2"]);

    await act(async () => answers.scn_2.resolve(listOf("Scout", "Writer")));
    await screen.findByRole("button", { name: "Agent: Scout" });
    await act(async () => answers.scn_1.resolve(listOf("Sonnet")));
    expect(screen.getByRole("button", { name: "Agent: Scout" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Agent: Scout" }));
    expect(screen.getAllByRole("menuitemradio").map((item) => item.textContent)).toEqual([expect.stringContaining("Scout"), expect.stringContaining("Writer")]);
    fireEvent.change(screen.getByRole("textbox", { name: "Message" }), { target: { value: "go" } });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Message" }), { key: "Enter" });
    await vi.waitFor(() => expect(onSend).toHaveBeenCalledWith({ message: "go", file_urls: [], agent_id: "agt_scout" }));
  });
});
