import { describe, expect, it } from "vitest";
import { isLoopbackServer } from "../src/start/loopback";
import { isWebAddress, noteBrowserSignInPending, readSignInReturn } from "../src/start/signInReturn";
import { decideStartMode } from "../src/start/StartModeSwitch";

describe("development sign-in is offered for loopback servers only", () => {
  it.each([
    ["http://localhost", true],
    ["http://localhost:8787", true],
    ["http://localhost:8787/", true],
    ["https://127.0.0.1", true],
    ["https://127.0.0.1/", true],
    ["http://127.0.0.1:9/", true],
    ["http://localhost:8787/api", false],
    ["http://localhost//", false],
    ["http://LOCALHOST:8787", false],
    ["HTTP://localhost", false],
    ["ftp://localhost", false],
    ["http://localhost.example.com", false],
    [" http://localhost", false],
    ["http://localhost:", false],
  ])("%s → %s", (text, offered) => {
    expect(isLoopbackServer(text)).toBe(offered);
  });
});

describe("readSignInReturn", () => {
  const address = () => window.location.pathname + window.location.search + window.location.hash;

  it("takes the result of a pending sign-in and cleans the address without a new entry", () => {
    window.history.replaceState(null, "", "/north?token=t1&linked=1&keep=yes#frag");
    noteBrowserSignInPending();
    const entries = window.history.length;
    expect(readSignInReturn()).toEqual({ token: "t1" });
    expect(address()).toBe("/north?keep=yes#frag");
    expect(window.history.length).toBe(entries);
    window.history.replaceState(null, "", "/?error=denied");
    expect(readSignInReturn()).toBeNull();
  });

  it("ignores a return nobody asked for but still removes its keys", () => {
    window.history.replaceState(null, "", "/?token=t&server=http%3A%2F%2Fevil.test&error=x&a=1");
    expect(readSignInReturn()).toBeNull();
    expect(address()).toBe("/?a=1");
  });

  it("leaves an address whose only return key is linked unchanged", () => {
    window.history.replaceState(null, "", "/?linked=1");
    noteBrowserSignInPending();
    expect(readSignInReturn()).toBeNull();
    expect(address()).toBe("/?linked=1");
    expect(sessionStorage.length).toBe(1);
  });

  it.each([
    ["http://127.0.0.1:9/", true],
    ["https://example.com", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["not a url", false],
  ])("adopts %s as a server: %s", (text, ok) => {
    expect(isWebAddress(text)).toBe(ok);
  });
});

describe("start mode", () => {
  it.each([
    ["/?v2chat=x", true, "public"],
    ["/?v2chat=&demo=1", false, "demo"],
    ["/?v2chat=scn_1&demo=1", false, "chat"],
    ["/?demo=true", false, "app"],
  ])("%s (public page: %s) starts %s", (path, isPublic, mode) => {
    window.history.replaceState(null, "", path);
    if (isPublic) window.__QUENRO_PUBLIC__ = { scene: {} };
    try {
      expect(decideStartMode().mode).toBe(mode);
    } finally {
      delete window.__QUENRO_PUBLIC__;
    }
  });
});
