// The scene pane drawing a large scene from its cached record, against the
// same page's final markup inserted in one step; and the frames of a drag
// over that grid.
import { createRoot, type Root } from "react-dom/client";
import { writeSceneCache } from "../../src/api/sceneCache";
import { setServerUrl } from "../../src/api/session";
import type { SceneAsset } from "../../src/grid/asset";
import { ScenePane } from "../../src/scene/ScenePane";
import { ContextMenuProvider } from "../../src/ui/contextMenu";
import "../../src/index.css";

const SCENE = "scn_bench";
const stage = document.getElementById("stage")!;

// Every kind of tile the grid draws, in every size, as a busy scene holds them.
export function benchAssets(count: number): SceneAsset[] {
  const sizes = [[4, 2], [2, 2], [4, 1], [1, 1], [4, 4], [2, 2], [8, 4], [1, 1]] as const;
  return Array.from({ length: count }, (_, i) => {
    const [cols, rows] = sizes[i % sizes.length]!;
    const kind = i % 6;
    const widget_data =
      kind === 0 ? { type: "document", content: `# Note ${i}\n\nSome **notes** for item ${i}, with a [link](https://example.com/${i}).\n\n- one\n- two` }
      : kind === 1 ? { type: "table", headers: ["Name", "Value", "Owner"], rows: Array.from({ length: 6 }, (_, r) => [`Row ${r}`, `${r * i}`, "Ada"]) }
      : kind === 2 ? { type: "list", items: Array.from({ length: 5 }, (_, r) => ({ id: `${r}`, title: `Item ${r} of ${i}`, detail: "2025-01-02T10:00:00Z" })) }
      : kind === 3 ? { type: "metric", value: i * 7, label: "this week" }
      : kind === 4 ? { type: "record", pairs: [{ key: "Owner", value: "Ada" }, { key: "Due", value: "Friday" }] }
      : null;
    return {
      id: `ast_${i}`,
      type: kind === 0 ? "quenro/note" : `provider${i % 9}/thing`,
      name: `Asset ${i}`,
      description: `Asset ${i}: what it holds`,
      icon: i % 3 === 0 ? "doc.text" : null,
      health: "healthy",
      view_config: { sort_order: i, widget_size: cols, widget_rows: rows },
      widget_data,
      created_at: "2025-01-01T00:00:00Z",
    };
  });
}

const nextMessage = () => new Promise<void>((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(null);
});

let root: Root | null = null;
const pane = () => (
  <ContextMenuProvider>
    <ScenePane sceneId={SCENE} />
  </ContextMenuProvider>
);

function prime(count: number): void {
  localStorage.clear();
  // Nothing answers here: the refresh fails at once and the cached record stays.
  setServerUrl("http://127.0.0.1:9");
  writeSceneCache(SCENE, { name: "Benchmark", assets: benchAssets(count), jobs: [], state_hash: "h" });
}

// From mounting the pane to the last tile laid out.
function renderOnce(count: number): Promise<{ ms: number; markup: string }> {
  prime(count);
  return new Promise((resolve) => {
    const start = performance.now();
    const observer = new MutationObserver(() => {
      const slots = stage.querySelectorAll(".widget-slot");
      if (slots.length < count) return;
      slots[slots.length - 1]!.getBoundingClientRect();
      const ms = performance.now() - start;
      observer.disconnect();
      resolve({ ms, markup: stage.innerHTML });
    });
    observer.observe(stage, { childList: true, subtree: true });
    root = createRoot(stage);
    root.render(pane());
  });
}

function unmount(): void {
  root?.unmount();
  root = null;
  stage.innerHTML = "";
}

// The floor: the same final markup, inserted in one step and laid out.
function insertOnce(markup: string): number {
  const start = performance.now();
  stage.innerHTML = markup;
  const slots = stage.querySelectorAll(".widget-slot");
  slots[slots.length - 1]!.getBoundingClientRect();
  const ms = performance.now() - start;
  stage.innerHTML = "";
  return ms;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function measureGridRender(count: number, rounds: number) {
  const renders: number[] = [];
  const floors: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const { ms, markup } = await renderOnce(count);
    renders.push(ms);
    unmount();
    await nextMessage();
    floors.push(insertOnce(markup));
    await nextMessage();
  }
  return { render: median(renders), floor: median(floors) };
}

// Mounts the grid for a drag the test drives with the real mouse; the test
// times the frames from a trace.
async function prepareDrag(count: number): Promise<void> {
  await renderOnce(count);
  await nextMessage();
}

declare global {
  interface Window {
    measureGridRender: typeof measureGridRender;
    prepareDrag: typeof prepareDrag;
  }
}
window.measureGridRender = measureGridRender;
window.prepareDrag = prepareDrag;
