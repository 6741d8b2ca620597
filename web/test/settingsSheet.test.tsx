import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import type { SceneNode } from "../src/api/resources";
import { SettingsSheet } from "../src/sheets/SettingsSheet";
import { useFakeService } from "./fakeService";

const service = useFakeService();
const scene: SceneNode = { id: "scn_a", name: "Alpha", description: "Old context", settings: { requireApproval: true, tone: "dry" } };

function Owner() {
  const [open, setOpen] = useState(true);
  return open ? <SettingsSheet scene={scene} onClose={() => setOpen(false)} onUpdated={() => {}} /> : <p>closed</p>;
}

const puts = () => service.requests("PUT", "/api/scenes/scn_a").map((r) => JSON.parse(r.body));

// Here a field taken away while focused gets no blur, as in web views that
// follow the standard; what was typed must still be saved.
describe("scene settings", () => {
  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the backdrop", () => fireEvent.click(document.querySelector(".sheet-backdrop")!)],
  ])("saves the context typed before closing with %s", async (_how, close) => {
    service.on("PUT", "/api/scenes/scn_a", (r) => ({ body: { ...scene, ...JSON.parse(r.body) } }));
    render(<Owner />);
    const context = screen.getByRole("textbox", { name: "Context for AI" });
    context.focus();
    fireEvent.change(context, { target: { value: "New context" } });
    close();
    await screen.findByText("closed");
    await waitFor(() => expect(puts()).toEqual([{ description: "New context" }]));
  });

  it("sends nothing on close when nothing changed, and the whole settings object with a switch", async () => {
    service.on("PUT", "/api/scenes/scn_a", (r) => ({ body: { ...scene, ...JSON.parse(r.body) } }));
    render(<Owner />);
    fireEvent.click(screen.getByRole("switch", { name: "Require approval for actions" }));
    await waitFor(() => expect(puts()).toEqual([{ settings: { requireApproval: false, tone: "dry" } }]));
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    await screen.findByText("closed");
    await new Promise((r) => setTimeout(r, 30));
    expect(puts()).toHaveLength(1);
  });
});
