import { afterEach, describe, expect, it, vi } from "vitest";
import type { FrameworkBridge, FrameworkEvent } from "./framework";
import { createDesktopPlatform } from "./desktop";
import { DesktopSecretError } from "./secretError";
import type { DeepLinkRecord } from "./types";

/** A page-side bridge that answers like the framework: commands by table, events by name. */
function bridge(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const handlers = new Map<string, Set<(e: FrameworkEvent) => void>>();
  const calls: [string, Record<string, unknown>][] = [];
  const api: FrameworkBridge = {
    windowLabel: "main",
    invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
      calls.push([command, args]);
      const answer = answers[command];
      if (!answer) throw `Command ${command} not found`;
      return answer(args) as T;
    },
    listen: async <T,>(event: string, handler: (e: FrameworkEvent<T>) => void) => {
      calls.push(["listen", { event }]);
      const set = handlers.get(event) ?? new Set();
      set.add(handler as (e: FrameworkEvent) => void);
      handlers.set(event, set);
      return async () => {
        set.delete(handler as (e: FrameworkEvent) => void);
      };
    },
  };
  const emit = (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h({ event, id: 1, payload }));
  return { api, calls, emit, listening: (event: string) => handlers.get(event)?.size ?? 0 };
}

const link = (id: number, route = "/x"): DeepLinkRecord => ({ id, url: `pellory:/${route}`, route, action: { kind: "other" } });
const flush = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => vi.restoreAllMocks());

describe("desktop secrets", () => {
  it("keeps the shell's error kind and message", async () => {
    const b = bridge({ secrets_set: () => { throw { kind: "unavailable", message: "no Secret Service" }; } });
    const error = await createDesktopPlatform(() => b.api).secrets.set("k", "v").catch((e) => e);
    expect(error).toBeInstanceOf(DesktopSecretError);
    expect([error.name, error.kind, error.message]).toEqual(["DesktopSecretError", "unavailable", "no Secret Service"]);
  });
  it("turns a framework refusal text into kind failed", async () => {
    const b = bridge({});
    const error = await createDesktopPlatform(() => b.api).secrets.delete("k").catch((e) => e);
    expect([error.kind, error.message]).toEqual(["failed", "Command secrets_delete not found"]);
  });
  it("answers null for nothing stored and passes named arguments", async () => {
    const b = bridge({ secrets_get: () => null });
    expect(await createDesktopPlatform(() => b.api).secrets.get("session")).toBeNull();
    expect(b.calls).toEqual([["secrets_get", { key: "session" }]]);
  });
});

describe("desktop deep links", () => {
  it("listens before draining, then hands queued and later links once to each listener in order", async () => {
    let listeningAtDrain = 0;
    const b = bridge({ deep_link_ready: () => { listeningAtDrain = b.listening("deep-link"); return [link(1), link(2)]; } });
    const adapter = createDesktopPlatform(() => b.api);
    const seen: string[] = [];
    adapter.deepLinks.onDeepLink!((r) => seen.push(`a${r.id}`));
    adapter.deepLinks.onDeepLink!((r) => seen.push(`b${r.id}`));
    await flush();
    b.emit("deep-link", link(3));
    expect(listeningAtDrain).toBe(1);
    expect(seen).toEqual(["a1", "b1", "a2", "b2", "a3", "b3"]);
    expect(b.calls.filter(([c]) => c === "deep_link_ready")).toHaveLength(1);
  });
  it("stops listening and logs when the drain is refused, and tries again on the next subscription", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    let refuse = true;
    const b = bridge({ deep_link_ready: () => { if (refuse) throw "Command deep_link_ready not allowed by ACL"; return [link(7)]; } });
    const adapter = createDesktopPlatform(() => b.api);
    adapter.deepLinks.onDeepLink!(() => {});
    await flush();
    expect(b.listening("deep-link")).toBe(0);
    expect(log).toHaveBeenCalledWith("Pellory: deep links are unavailable", "Command deep_link_ready not allowed by ACL");
    refuse = false;
    const got: number[] = [];
    adapter.deepLinks.onDeepLink!((r) => got.push(r.id));
    await flush();
    expect(got).toEqual([7]);
  });
  it("an unsubscribe removes only its listener", async () => {
    const b = bridge({ deep_link_ready: () => [] });
    const adapter = createDesktopPlatform(() => b.api);
    const got: string[] = [];
    const stop = adapter.deepLinks.onDeepLink!(() => got.push("a"));
    adapter.deepLinks.onOpen((url) => got.push(url.href));
    await flush();
    stop();
    b.emit("deep-link", link(4, "/y"));
    expect(got).toEqual(["pellory://y"]);
  });
  it("builds scheme links without leading slashes and with encoded parameters", () => {
    const adapter = createDesktopPlatform(() => bridge({}).api);
    expect(adapter.deepLinks.urlFor("///auth/callback", { code: "a b&c" })).toBe("pellory://auth/callback?code=a+b%26c");
  });
  it("opens only web and mail addresses", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const b = bridge({ "plugin:opener|open_url": () => null });
    const adapter = createDesktopPlatform(() => b.api);
    await adapter.deepLinks.openExternal("https://example.com/a");
    await adapter.deepLinks.openExternal("mailto:someone@example.com");
    for (const bad of ["javascript:alert(1)", "file:///etc/passwd", "pellory://auth/callback?code=x", "https://user:pw@example.com/"]) {
      await expect(adapter.deepLinks.openExternal(bad)).rejects.toThrow();
    }
    expect(b.calls.map(([, a]) => a.url)).toEqual(["https://example.com/a", "mailto:someone@example.com"]);
  });
});

describe("desktop notifier and sync", () => {
  it.each([[null, "prompt"], [true, "granted"], [false, "denied"]])("permission %s is %s", async (answer, permission) => {
    const b = bridge({ "plugin:notification|is_permission_granted": () => answer });
    expect(await createDesktopPlatform(() => b.api).notifier.permission()).toBe(permission);
  });
  it("ignores sync events after an unsubscribe made before the listening was in place", async () => {
    const b = bridge({});
    const got: boolean[] = [];
    const stop = createDesktopPlatform(() => b.api).sync!.onChange((p) => got.push(p));
    stop();
    await flush();
    b.emit("sync-paused", { paused: true });
    expect(got).toEqual([]);
    expect(b.listening("sync-paused")).toBe(0);
  });
});
