// Every key the front end keeps in local storage, in one place, so no two
// features can pick the same name and a reader can see all we store.
export const STORAGE_KEYS = {
  server: "quenro.server",
  token: "quenro.token",
  lastWorld: "quenro.lastRootId",
  sidebarWidth: "quenro.sidebarWidth",
  hostTargetId: "quenro.host.targetId",
  composerAgentId: "quenro.composer.agentId",
  canvasLanguage: "quenro.canvas.language",
  canvasLanguages: "quenro.canvas.languages",
  canvasOverrides: "quenro.canvas.overrides",
  sceneRecency: "quenro.scene.lru",
} as const;

// Keys made of a fixed prefix and an id (a draft key, a scene id).
export const STORAGE_PREFIXES = {
  composerDraft: "quenro.composer.draft.",
  chatComposerDraft: "quenro.chat.composer.draft.",
  scene: "quenro.scene.",
} as const;

// The one key kept in the tab's own storage, which ends with the tab.
export const SESSION_KEYS = {
  signInPending: "quenro.signInPending",
} as const;
