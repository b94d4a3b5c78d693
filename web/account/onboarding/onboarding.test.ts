// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CalendarItem, Connection } from "@pellory/contract";
import { canConnectInApp, connectHref, connectStartUrl, isOpenableAuthorizeUrl } from "./connectStart";
import { continueOnboardingKey, saveContinueOnboarding, takeContinueOnboarding } from "./continueRecord";
import { connectConfirmedKey, connectStatesKey, markConnectConfirmed, rememberConnectState, takeConnectConfirmed, takeConnectState } from "./connectStates";
import { firstFreeHotkey, pickNewConnection, shortAccountLabel } from "./choices";
import { initialName } from "./ProfileStep";
import { focusConnection, initialSelection, initialSetName, setSavedToast } from "./setStep";
import { groupByConnection } from "./groups";

afterEach(() => {
  vi.restoreAllMocks();
  sessionStorage.clear();
});

function connection(id: string, provider: Connection["provider"], updatedAt: string, extra: Partial<Connection> = {}): Connection {
  return {
    id, tenantId: "u", provider, providerAccountId: id, email: `${id}@x.example`, displayName: null, dcLocation: null, scopes: [],
    status: "active", capabilities: {} as Connection["capabilities"], accessExpiresAt: null, lastSyncAt: null, lastError: null,
    createdAt: "2026-01-01T00:00:00.000Z", updatedAt, ...extra,
  } as Connection;
}

describe("takeContinueOnboarding", () => {
  it.each([
    ["valid", JSON.stringify({ provider: "zoho", knownConnectionIds: ["a", "b"] }), { provider: "zoho", knownConnectionIds: ["a", "b"] }],
    ["unparsable", "{not json", { provider: null, knownConnectionIds: null }],
    ["bad bytes", "\uD800\u0000\uFFFF", { provider: null, knownConnectionIds: null }],
    ["an empty object", "{}", { provider: null, knownConnectionIds: null }],
    ["an unknown provider", JSON.stringify({ provider: "caldav", knownConnectionIds: [] }), { provider: null, knownConnectionIds: [] }],
    ["a provider of another type", JSON.stringify({ provider: ["google"] }), { provider: null, knownConnectionIds: null }],
    ["ids that are not all texts", JSON.stringify({ provider: "google", knownConnectionIds: ["a", 1] }), { provider: "google", knownConnectionIds: null }],
    ["ids that are no list", JSON.stringify({ knownConnectionIds: "a" }), { provider: null, knownConnectionIds: null }],
    ["a list at the top", JSON.stringify(["google"]), { provider: null, knownConnectionIds: null }],
    ["null", "null", { provider: null, knownConnectionIds: null }],
  ])("reads %s once and removes it", (_name, stored, expected) => {
    sessionStorage.setItem(continueOnboardingKey, stored);
    expect(takeContinueOnboarding()).toEqual(expected);
    expect(sessionStorage.getItem(continueOnboardingKey)).toBeNull();
    expect(takeContinueOnboarding()).toBeNull();
  });

  it("is null when there is no record", () => {
    expect(takeContinueOnboarding()).toBeNull();
  });

  it("is null when reading throws, and a save that throws is quietly skipped", () => {
    const refuse = () => {
      throw new DOMException("storage refused", "QuotaExceededError");
    };
    vi.spyOn(window, "sessionStorage", "get").mockReturnValue({ getItem: refuse, setItem: refuse, removeItem: refuse } as unknown as Storage);
    expect(() => saveContinueOnboarding({ provider: "google" })).not.toThrow();
    expect(takeContinueOnboarding()).toBeNull();
  });

  it("is null when the storage itself cannot be reached", () => {
    vi.spyOn(window, "sessionStorage", "get").mockImplementation(() => {
      throw new DOMException("blocked", "SecurityError");
    });
    expect(() => saveContinueOnboarding({ provider: "google" })).not.toThrow();
    expect(takeContinueOnboarding()).toBeNull();
  });

  it("writes {} without data and round-trips what it is given", () => {
    saveContinueOnboarding();
    expect(sessionStorage.getItem(continueOnboardingKey)).toBe("{}");
    saveContinueOnboarding({ provider: "microsoft", knownConnectionIds: ["c1"] });
    expect(takeContinueOnboarding()).toEqual({ provider: "microsoft", knownConnectionIds: ["c1"] });
  });
});

describe("pickNewConnection", () => {
  const older = connection("old", "google", "2026-03-04T10:00:00.000Z");
  const fresh = connection("new", "google", "2026-03-04T09:00:00.000Z");
  const zoho = connection("zoho", "zoho", "2026-03-04T11:00:00.000Z");
  const gone = connection("gone", "google", "2026-03-04T12:00:00.000Z", { status: "disconnected" });
  it.each([
    ["a new connection beats an older one updated later", [older, fresh, zoho], "google", ["old", "zoho"], "new"],
    ["no new one: the latest updated of that provider", [older, fresh, zoho], "google", ["old", "new", "zoho"], "old"],
    ["no provider named: any provider", [older, fresh, zoho], null, ["old", "new", "zoho"], "zoho"],
    ["no known ids: the latest updated", [older, fresh], "google", null, "old"],
    ["a disconnected one never counts", [gone, fresh], "google", ["new"], "new"],
    ["nothing of that provider", [zoho], "microsoft", [], null],
    ["an empty list", [], "google", [], null],
  ] as const)("%s", (_name, list, provider, known, expected) => {
    expect(pickNewConnection(list, provider, known === null ? null : { knownConnectionIds: [...known] })).toBe(expected);
  });

  it("breaks a tie of updates by the later creation", () => {
    const a = connection("a", "google", "2026-03-04T10:00:00.000Z", { createdAt: "2026-01-01T00:00:00.000Z" });
    const b = connection("b", "google", "2026-03-04T10:00:00.000Z", { createdAt: "2026-02-01T00:00:00.000Z" });
    expect(pickNewConnection([a, b], "google", null)).toBe("b");
  });
});

describe("firstFreeHotkey", () => {
  const sets = (...keys: (number | null)[]) => keys.map((hotkey) => ({ hotkey }));
  it.each([
    [sets(), 1],
    [sets(1, 3), 2],
    [sets(1, 2, 4), 3],
    [sets(null, 0, 2), 1],
    [sets(1, 2, 3, 4, 5, 6, 7, 8, 9), null],
    [sets(9, 8, 7, 6, 5, 4, 3, 2), 1],
  ])("%j gives %s", (list, expected) => {
    expect(firstFreeHotkey(list)).toBe(expected);
  });
});

describe("shortAccountLabel", () => {
  it.each([
    ["24 characters stay whole", "abcdefghijklmnop@xyz.com", "abcdefghijklmnop@xyz.com"],
    ["25 characters with an early @ lose the end", "abcdefghij@klmnopqrst.com", "abcdefghij@klmnopqrst.c…"],
    ["the first @ at index 21 is cut after 23", `${"a".repeat(21)}@example.org`, `${"a".repeat(21)}@e…`],
    ["the first @ at index 22 keeps 22 and @…", `${"a".repeat(22)}@example.org`, `${"a".repeat(22)}@…`],
    ["no @ at all", "A very long display name here", "A very long display nam…"],
    ["spaces around are trimmed first", `   ${"b".repeat(24)}   `, "b".repeat(24)],
    ["an empty text", "   ", ""],
  ])("%s", (_name, text, expected) => {
    expect(shortAccountLabel(text)).toBe(expected);
  });
});

describe("connection start addresses", () => {
  const config = { apiBaseUrl: "https://api.pellory.example/api", backend: "api" as const };
  it("builds the start address for a new connection and a reconnection", () => {
    expect(connectStartUrl(config, "google")).toBe("https://api.pellory.example/api/oauth/google/start?client=web");
    expect(connectStartUrl(config, "zoho", "c 1&x", "desktop")).toBe("https://api.pellory.example/api/oauth/zoho/start?client=desktop&connection=c+1%26x");
    expect(connectHref(config, "microsoft")).toBe("https://api.pellory.example/api/oauth/microsoft/start?client=web");
  });

  it.each([
    [{ backend: "api" }, true, true],
    [{ backend: "api" }, false, false],
    [{ backend: "msw" }, true, false],
    [{ backend: "fixture-api" }, true, false],
  ] as const)("connects in the app for %j inside the shell: %s → %s", (cfg, inShell, expected) => {
    expect(canConnectInApp(cfg, inShell)).toBe(expected);
  });

  it.each([
    ["https://accounts.provider.example/consent?x=1", true],
    ["http://127.0.0.1:8787/oauth/google/consent?state=abc", true],
    ["http://127.0.0.1:8788/oauth/google/consent", false],
    ["http://provider.example/consent", false],
    ["https://user:secret@provider.example/", false],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["pellory://oauth/done?nonce=x", false],
    ["data:text/html,hi", false],
    ["", false],
    ["https://", false],
    ["https://pro vider.example/\u0000", false],
    ["\uD800https://provider.example", false],
  ])("opens %j only when it is https or the service's own: %s", (address, expected) => {
    expect(isOpenableAuthorizeUrl(address, "http://127.0.0.1:8787/api")).toBe(expected);
  });
});

describe("connect states in the shell", () => {
  const t0 = 1_800_000_000_000;
  it("confirms a nonce once, for the provider it was started for", () => {
    rememberConnectState("s-1", "google", t0);
    rememberConnectState("s-2", "zoho", t0 + 1);
    expect(takeConnectState("s-2", t0 + 2)).toEqual({ provider: "zoho" });
    expect(takeConnectState("s-2", t0 + 3)).toBeNull();
    expect(takeConnectState("s-1", t0 + 4)).toEqual({ provider: "google" });
  });

  it.each([
    ["no nonce", null, 1_000],
    ["another nonce", "forged", 1_000],
    ["ten minutes later", "s-1", 600_000],
    ["a state from the future", "s-1", -1],
  ])("refuses %s", (_name, nonce, after) => {
    rememberConnectState("s-1", "google", t0);
    expect(takeConnectState(nonce, t0 + after)).toBeNull();
  });

  it.each(["{", "\uD800\u0000", JSON.stringify([{ state: 1, provider: "google", at: 0 }]), JSON.stringify({ state: "s" }), JSON.stringify([{ state: "s", provider: "evil", at: 0 }])])(
    "treats stored %j as no started connect",
    (stored) => {
      sessionStorage.setItem(connectStatesKey, stored);
      expect(takeConnectState("s", t0)).toBeNull();
    },
  );

  it("takes a confirmation mark once, only for its provider and only while fresh", () => {
    markConnectConfirmed("google", t0);
    expect(takeConnectConfirmed("zoho", t0)).toBe(false);
    markConnectConfirmed("google", t0);
    expect(takeConnectConfirmed("google", t0 + 1)).toBe(true);
    expect(takeConnectConfirmed("google", t0 + 2)).toBe(false);
    markConnectConfirmed("zoho", t0);
    expect(takeConnectConfirmed(null, t0 + 1)).toBe(true);
    markConnectConfirmed("zoho", t0);
    expect(takeConnectConfirmed("zoho", t0 + 600_000)).toBe(false);
    sessionStorage.setItem(connectConfirmedKey, "\uD800{");
    expect(takeConnectConfirmed("zoho", t0)).toBe(false);
  });
});

describe("onboarding values", () => {
  it.each([
    ["a trimmed own name", { name: "  Robin  ", email: "x@y.z" }, [], "Robin"],
    ["a name from the address without one", { name: null, email: "ada.lovelace+work@pellory.test" }, [], "Ada Lovelace"],
    ["a provider account's display name first", { name: " ", email: "ada@pellory.test" }, [{ provider: "google", displayName: "Ada L." }], "Ada L."],
    ["not a local calendar's name", { name: null, email: "ada@pellory.test" }, [{ provider: "caldav", displayName: "Club server" }], "Ada"],
  ] as const)("the profile starts with %s", (_name, user, connections, expected) => {
    expect(initialName(user, connections)).toBe(expected);
  });

  it("labels the address's connection by provider and short account", () => {
    const c = connection("c1", "microsoft", "2026-03-04T10:00:00.000Z", { email: `${"a".repeat(22)}@contoso.example` });
    expect(focusConnection([c], "c1")?.label).toBe(`Microsoft · ${"a".repeat(22)}@…`);
    expect(focusConnection([c], "other")).toBeNull();
    expect(focusConnection([c], null)).toBeNull();
  });

  it.each([
    [true, "Microsoft · a@b", "Microsoft · a@b"],
    [true, null, "New set"],
    [false, "Microsoft · a@b", "Work"],
  ])("names a new set (sets: %s, label %s) %s", (hasSets, label, expected) => {
    expect(initialSetName(hasSets, label)).toBe(expected);
  });

  const cal = (id: string, connectionId: string, syncEnabled: boolean) => ({ id, connectionId, syncEnabled }) as CalendarItem;
  const calendars = [cal("a", "c1", true), cal("b", "c1", false), cal("c", "c2", true)];
  it.each([
    ["with a connection: its syncing calendars", "c1", true, ["a"]],
    ["with a connection and no sets", "c1", false, ["a"]],
    ["without one, with sets: none", null, true, []],
    ["without one or sets: every syncing calendar", null, false, ["a", "c"]],
  ])("selects %s", (_name, connectionId, hasSets, expected) => {
    expect(initialSelection(calendars, connectionId, hasSets)).toEqual(expected);
  });

  it("groups calendars by connection, the address's first", () => {
    expect(groupByConnection(calendars, "c2").map((g) => [g.connectionId, g.calendars.map((c) => c.id)])).toEqual([["c2", ["c"]], ["c1", ["a", "b"]]]);
    expect(groupByConnection(calendars).map((g) => g.connectionId)).toEqual(["c1", "c2"]);
  });

  it.each([
    [null, "Errands", 0, 3, { title: 'Set "Errands" created', description: "Press 3 to show it, 0 for everything." }],
    [null, "Errands", 0, null, { title: 'Set "Errands" created', description: "Pick it in the rail." }],
    [{ name: "Work" }, "", 1, 1, { title: 'Added to "Work"', description: "1 calendar added." }],
    [{ name: "Work" }, "", 2, 1, { title: 'Added to "Work"', description: "2 calendars added." }],
  ] as const)("the saved toast for %j", (existing, name, added, hotkey, expected) => {
    expect(setSavedToast(existing as never, name, added, hotkey)).toEqual(expected);
  });
});
