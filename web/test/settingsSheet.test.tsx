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

  it.each([
    ["name", "Scene name", "Beta", { name: "Beta" }],
    ["context", "Context for AI", "New context", { description: "New context" }],
  ])("sends a refused %s again on the next blur; Escape in the name brings back what the service last took", async (_, label, typed, change) => {
    let calls = 0;
    service.on("PUT", "/api/scenes/scn_a", (r) => (++calls === 1 ? { status: 500, body: "Scene is locked" } : { body: { ...scene, ...JSON.parse(r.body) } }));
    // An owner that keeps the sheet open on Escape, so the field shows what Escape left.
    render(<SettingsSheet scene={scene} onClose={() => {}} onUpdated={() => {}} />);
    const field = screen.getByRole("textbox", { name: label });
    field.focus();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    await screen.findByText("Scene is locked");
    if (label === "Scene name") {
      field.focus();
      fireEvent.keyDown(field, { key: "Escape" });
      expect(screen.getByRole("textbox", { name: label })).toHaveProperty("value", "Alpha");
      fireEvent.change(field, { target: { value: typed } });
    }
    field.focus();
    fireEvent.blur(field);
    await waitFor(() => expect(puts()).toEqual([change, change]));
    await waitFor(() => expect(screen.queryByText("Scene is locked")).toBeNull());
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
