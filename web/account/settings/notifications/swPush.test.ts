import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { runInNewContext } from "node:vm";
import { describe, expect, it } from "vitest";

// The worker script as the browser loads it, run in a context of its own with the worker's
// globals it uses; a real worker in Chromium runs it in the browser tests.
const source = readFileSync(fileURLToPath(new URL("../../../public/sw-push.js", import.meta.url)), "utf8");
const ORIGIN = "https://app.pellory.test";

interface Shown { title: string; options: NotificationOptions & { renotify?: boolean; timestamp?: number; data: { link: string; id: string | null; category: string | null } } }
interface ClientLike { url: string; focused: boolean; visibilityState: string; posted: unknown[]; focus(): Promise<ClientLike>; postMessage(m: unknown): void }

function worker(options: { badge?: boolean; clients?: ClientLike[] } = {}) {
  const handlers = new Map<string, (e: unknown) => void>();
  const shown: Shown[] = [];
  const badge: (number | "cleared")[] = [];
  const opened: string[] = [];
  const posts: { url: string; body: unknown }[] = [];
  const navigator: Record<string, unknown> = { userAgent: "Probe/1" };
  if (options.badge !== false) {
    navigator.setAppBadge = async (n: number) => { badge.push(n); };
    navigator.clearAppBadge = async () => { badge.push("cleared"); };
  }
  const self = {
    location: new URL(`${ORIGIN}/sw.js`),
    navigator,
    addEventListener: (type: string, fn: (e: unknown) => void) => handlers.set(type, fn),
    registration: {
      showNotification: async (title: string, o: Shown["options"]) => { shown.push({ title, options: o }); },
      pushManager: { subscribe: async () => ({ toJSON: () => ({ endpoint: "https://push.example/new", keys: { p256dh: "p", auth: "a" } }) }) },
    },
    clients: {
      matchAll: async () => options.clients ?? [],
      openWindow: async (url: string) => { opened.push(url); return null; },
    },
  };
  const fetch = async (url: string, init?: { body?: string }) => {
    posts.push({ url, body: init?.body ? JSON.parse(init.body) : null });
    return { ok: true, json: async () => ({ publicKey: "AQID" }) };
  };
  runInNewContext(source, { self, URL, fetch, atob, Promise, Array, Math, JSON, isFinite, Uint8Array });
  const fire = async (type: string, event: Record<string, unknown>) => {
    let work: Promise<unknown> = Promise.resolve();
    handlers.get(type)!({ ...event, waitUntil: (p: Promise<unknown>) => { work = p; } });
    await work;
  };
  const push = (data: { json(): unknown; text(): string } | null) => fire("push", { data });
  return { shown, badge, opened, posts, fire, push };
}

const jsonData = (value: unknown) => ({ json: () => value, text: () => JSON.stringify(value) });
const textData = (text: string) => ({ json: () => JSON.parse(text) as unknown, text: () => text });

describe("the push script shows a notification for every push", () => {
  it.each([
    ["a full payload", jsonData({ v: 1, id: "n1", category: "proposal", title: "Jordan proposes", body: "Move lunch", link: "/inbox/p1?x=1#y", ts: 1700000000000 }),
      { title: "Jordan proposes", body: "Move lunch", data: { link: "/inbox/p1?x=1#y", id: "n1", category: "proposal" }, timestamp: 1700000000000 }],
    ["a 250-character title", jsonData({ title: "t".repeat(250) }), { title: `${"t".repeat(199)}…` }],
    ["a title of spaces", jsonData({ title: "    " }), { title: "Pellory" }],
    ["a title of 200 emoji", jsonData({ title: "😀".repeat(200) }), { title: "😀".repeat(200) }],
    ["a text that is not JSON", textData("plain words"), { title: "Pellory", body: "plain words" }],
    ["bad bytes", textData("\uFFFD\u0000{"), { title: "Pellory", body: "\uFFFD\u0000{" }],
    ["no data", null, { title: "Pellory", body: "" }],
    ["a JSON array", jsonData([1, 2]), { title: "Pellory", body: "" }],
    ["a JSON number", jsonData(42), { title: "Pellory", body: "" }],
    ["a long body", jsonData({ body: "b".repeat(1200) }), { body: `${"b".repeat(999)}…` }],
    ["non-text fields", jsonData({ title: 5, body: {}, id: 3, category: null, ts: "soon" }), { title: "Pellory", body: "", data: { link: "/", id: null, category: null }, timestamp: undefined }],
  ])("%s", async (_, data, expected) => {
    const w = worker();
    await w.push(data);
    expect(w.shown).toHaveLength(1);
    const { title, options } = w.shown[0]!;
    const { title: wantTitle, ...want } = expected as { title?: string } & Record<string, unknown>;
    if (wantTitle !== undefined) expect(title).toBe(wantTitle);
    expect(options).toMatchObject({ icon: "/icons/icon-192.png", badge: "/icons/icon-192.png" });
    for (const [k, v] of Object.entries(want)) expect((options as unknown as Record<string, unknown>)[k]).toEqual(v);
  });

  it.each([
    ["//evil.example/x", "/"], ["https://evil.example/", "/"], ["javascript:alert(1)", "/"], ["/\\evil.example", "/"],
    ["inbox", "/"], [`/${"a".repeat(2048)}`, "/"], ["/settings/connections", "/settings/connections"], ["/a/../b?c#d", "/b?c#d"],
    ["/%2F%2Fevil.example", "/%2F%2Fevil.example"], [null, "/"], [7, "/"],
  ])("keeps the link %j as %j", async (link, path) => {
    const w = worker();
    await w.push(jsonData({ link }));
    expect(w.shown[0]!.options.data.link).toBe(path);
  });

  it("gives a tag of its first 200 units and alerts again", async () => {
    const w = worker();
    await w.push(jsonData({ tag: "x".repeat(300) }));
    await w.push(jsonData({ tag: "" }));
    expect(w.shown[0]!.options).toMatchObject({ tag: "x".repeat(200), renotify: true });
    expect(w.shown[1]!.options.tag).toBeUndefined();
    expect(w.shown[1]!.options.renotify).toBeUndefined();
  });

  it.each([[0, ["cleared"]], [-3, ["cleared"]], [4.7, [4]], [Number.NaN, []], ["2", []], [undefined, []]])(
    "sets the badge for unreadCount %j", async (unreadCount, badge) => {
      const w = worker();
      await w.push(jsonData({ unreadCount }));
      expect(w.badge).toEqual(badge);
      expect(w.shown).toHaveLength(1);
    });

  it("ignores a browser without badge functions", async () => {
    const w = worker({ badge: false });
    await w.push(jsonData({ unreadCount: 3 }));
    expect(w.shown).toHaveLength(1);
  });
});

function client(url: string, focused = false, visibilityState = "hidden"): ClientLike {
  const c: ClientLike = { url, focused, visibilityState, posted: [], focus: async () => c, postMessage: (m) => { c.posted.push(m); } };
  return c;
}

describe("a click on a notification", () => {
  const click = (w: ReturnType<typeof worker>, link: unknown) => {
    let closed = false;
    return w.fire("notificationclick", { notification: { data: { link }, close: () => { closed = true; } } }).then(() => closed);
  };

  it("prefers the focused window of the app's origin, then a visible one, then the first", async () => {
    const other = client("https://evil.example/", true, "visible");
    const hidden = client(`${ORIGIN}/w`);
    const visible = client(`${ORIGIN}/m`, false, "visible");
    const focused = client(`${ORIGIN}/d`, true, "visible");
    const w = worker({ clients: [other, hidden, visible, focused] });
    expect(await click(w, "/inbox/p1")).toBe(true);
    expect(focused.posted).toEqual([{ type: "pellory:navigate", path: "/inbox/p1" }]);
    expect(other.posted).toEqual([]);

    const w2 = worker({ clients: [other, hidden, visible] });
    await click(w2, "//evil.example");
    expect(visible.posted).toEqual([{ type: "pellory:navigate", path: "/" }]);

    const w3 = worker({ clients: [hidden] });
    await click(w3, "/settings/account");
    expect(hidden.posted).toEqual([{ type: "pellory:navigate", path: "/settings/account" }]);
  });

  it("opens a new window at the safe path when none is open", async () => {
    const w = worker({ clients: [client("https://evil.example/")] });
    await click(w, "https://evil.example/phish");
    await click(w, "/inbox");
    expect(w.opened).toEqual(["/", "/inbox"]);
  });
});

describe("a change of the push subscription", () => {
  it("registers the new subscription and unregisters the old endpoint", async () => {
    const w = worker();
    await w.fire("pushsubscriptionchange", {
      oldSubscription: { endpoint: "https://push.example/old", options: { applicationServerKey: new Uint8Array([1]) } },
      newSubscription: null,
    });
    expect(w.posts).toEqual([
      { url: "/api/trpc/notifications.registerPush", body: { endpoint: "https://push.example/new", keys: { p256dh: "p", auth: "a" }, userAgent: "Probe/1" } },
      { url: "/api/trpc/notifications.unregisterPush", body: { endpoint: "https://push.example/old" } },
    ]);
  });

  it("fetches the key when the old subscription has none, and swallows failures", async () => {
    const w = worker();
    await w.fire("pushsubscriptionchange", { oldSubscription: null, newSubscription: null });
    expect(w.posts.map((p) => p.url)).toEqual(["/api/push/vapid-public-key", "/api/trpc/notifications.registerPush"]);
    const broken = worker();
    await broken.fire("pushsubscriptionchange", { oldSubscription: null, newSubscription: { toJSON: () => { throw new Error("gone"); } } });
    expect(broken.posts).toEqual([]);
  });
});
