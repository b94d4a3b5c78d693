import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startStandInProcess, type StandInProcess } from "../../../data/api/testing/standIn";
import type { FrameworkBridge } from "../../../host/framework";
import { resetHostKindForTests } from "../../../host/hostKind";
import { resetPlatformForTests } from "../../../host/platform";
import { sessionSecretKey } from "../../../data/session/keys";
import {
  AccountApiError, accountFetch, deleteAccount, deletionPreflight, allowedDownloadAddress, exportDownloadUrl, listExports, requestExport,
  type AccountExport, type DeletionImpact,
} from "./api";
import { confirmationMatches, exportFailureText, exportSize, exportStatus, exportWait, onTheDayLines, rightAwayLines } from "./texts";

// The shell's page API, as the framework's init script defines it: the session token lives in its secret store.
const secrets = new Map<string, string>();
const bridge: FrameworkBridge = {
  windowLabel: "main",
  listen: async () => async () => {},
  invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
    if (command === "secrets_get") return (secrets.get(String(args.key)) ?? null) as T;
    if (command === "secrets_set") return void secrets.set(String(args.key), String(args.value)) as T;
    if (command === "secrets_delete") return void secrets.delete(String(args.key)) as T;
    throw `Command ${command} not found`;
  },
};

const PREPARED = 600_000;
let svc: StandInProcess;
const config = () => ({ apiBaseUrl: `${svc.url}/api`, backend: "api" as const });

beforeAll(async () => {
  svc = await startStandInProcess();
  (globalThis as Record<string, unknown>).__FW_INTERNALS__ = bridge;
  resetHostKindForTests();
  resetPlatformForTests();
}, 60_000);
afterAll(async () => {
  delete (globalThis as Record<string, unknown>).__FW_INTERNALS__;
  resetHostKindForTests();
  resetPlatformForTests();
  await svc?.stop();
});
beforeEach(async () => {
  await svc.control("reset", {});
  // Exports are prepared by the service clock alone, which the tests move, so load cannot ripen them early.
  await svc.control("settings", { exportPreparationMs: PREPARED });
  const { token } = await svc.control("session", { email: "alex@pellory.test" });
  secrets.set(sessionSecretKey, token);
});
afterEach(async () => { await svc.control("faults", undefined, "DELETE"); });

async function failure(p: Promise<unknown>): Promise<AccountApiError> {
  const error = await p.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(AccountApiError);
  return error as AccountApiError;
}

describe("accountFetch against the stand-in", () => {
  it("requests exports until the fourth is refused with the wait", async () => {
    for (let i = 0; i < 3; i += 1) expect((await requestExport(config())).state).toBe("queued");
    expect((await listExports(config())).map((e) => e.state)).toEqual(["queued", "queued", "queued"]);
    const refused = await failure(requestExport(config()));
    expect(refused).toMatchObject({ status: 429, code: "rate_limited" });
    expect(refused.retryAfter).toBeGreaterThan(86_000);
    expect(exportFailureText(refused)).toBe("You can export your data three times a day. Try again in 24 hours.");
  });

  it("sends the bearer token only in the shell and only to the account routes", async () => {
    await listExports(config());
    const { requests } = await svc.control("requests");
    const last = requests.filter((r: { path: string }) => r.path.startsWith("/account/")).at(-1);
    expect(last).toMatchObject({ path: "/account/exports", auth: "bearer" });
    for (const path of ["/../trpc/auth.me", "//evil.example/x", "/exports/../../x/download", "/deletion?x=1", "exports"]) {
      await expect(accountFetch(config(), path)).rejects.toThrow("Not an account API path.");
    }
  });

  it("goes out without authorization when the shell holds no token, and shows the refusal", async () => {
    secrets.delete(sessionSecretKey);
    const refused = await failure(listExports(config()));
    expect(refused).toMatchObject({ status: 401, code: "unauthorized", message: "Sign in to continue." });
  });

  it("answers 404 for an unknown export", async () => {
    expect(await failure(exportDownloadUrl(config(), "0190f0e0-0000-7000-8000-000000000000"))).toMatchObject({ status: 404, code: "not_found" });
  });

  it("reads a non-JSON failure as the generic message", async () => {
    await svc.control("faults", { target: "/account/exports", code: "INTERNAL_SERVER_ERROR", plainText: true, times: 1 });
    const e = await failure(listExports(config()));
    expect(e).toMatchObject({ status: 500, code: "error", message: "The request failed (500).", retryAfter: null });
  });

  it("downloads a ready export from an address it may open", async () => {
    const created = await requestExport(config());
    await svc.control("clock", { advanceMs: PREPARED + 1000 });
    const url = await exportDownloadUrl(config(), created.id);
    expect(allowedDownloadAddress(url, config().apiBaseUrl)).toBe(url);
    const res = await fetch(url);
    expect(res.headers.get("content-type")).toBe("application/zip");
    expect(new Uint8Array(await res.arrayBuffer()).subarray(0, 2)).toEqual(new Uint8Array([0x50, 0x4b]));
  });

  it("refuses a mismatched confirmation, asks for a fresh sign-in when old, and schedules a deletion", async () => {
    const pre = await deletionPreflight(config());
    expect(pre).toMatchObject({ email: "alex@pellory.test", reauthRequired: false, graceDays: 7 });
    expect(await failure(deleteAccount(config(), "sam@pellory.test"))).toMatchObject({ status: 400, code: "confirmation_mismatch" });
    await svc.control("settings", { deletionReauthAfterMs: 0 });
    await svc.control("clock", { advanceMs: 10 });
    expect((await deletionPreflight(config())).reauthRequired).toBe(true);
    expect(await failure(deleteAccount(config(), "alex@pellory.test"))).toMatchObject({ status: 403, code: "reauth_required" });
    await svc.control("settings", { deletionReauthAfterMs: 86_400_000 });
    const { scheduledFor } = await deleteAccount(config(), "  ALEX@Pellory.test ");
    expect(Date.parse(scheduledFor)).toBeGreaterThan(Date.now());
    expect((await failure(listExports(config()))).status).toBe(401);
  });
});

describe("AccountApiError", () => {
  it.each([
    [{ error: "rate_limited", message: "Slow down.", retryAfter: 60 }, { code: "rate_limited", message: "Slow down.", retryAfter: 60 }],
    [{ error: 7, message: ["x"], retryAfter: "60" }, { code: "error", message: "The request failed (418).", retryAfter: null }],
    [null, { code: "error", message: "The request failed (418).", retryAfter: null }],
    [{ retryAfter: Number.NaN }, { code: "error", message: "The request failed (418).", retryAfter: null }],
  ])("reads %j", (body, expected) => {
    expect(new AccountApiError(418, body)).toMatchObject({ status: 418, ...expected });
  });
});

describe("export texts", () => {
  it.each([[5400, "in 2 hours"], [3000, "in an hour"], [3600, "in an hour"], [3601, "in 2 hours"], [null, "later"]])("waits %s → %s", (s, text) => {
    expect(exportWait(s)).toBe(text);
  });
  it("says later without a wait, and the error's message or Try again otherwise", () => {
    expect(exportFailureText(new AccountApiError(429, { error: "rate_limited" }))).toBe("You can export your data three times a day. Try again later.");
    expect(exportFailureText(new AccountApiError(500, {}))).toBe("The request failed (500).");
    expect(exportFailureText("nope")).toBe("Try again.");
  });
  it.each([[2_340_000, "en-US", "2.3 MB"], [999, "en-US", "999 byte"], [1000, "en-GB", "1 kB"], [15_250, "en-US", "15.3 kB"]])(
    "sizes %d bytes in %s as %s", (bytes, locale, text) => {
      expect(exportSize(bytes, locale)).toBe(text);
    });
  const ready = (over: Partial<AccountExport>): AccountExport => ({ id: "x", state: "ready", sizeBytes: 2_340_000, expiresAt: "2026-03-05T15:30:00Z", ...over });
  it.each([
    [ready({}), "Your export is ready (2.3 MB). You can download it until Thu 9:30 AM; then it’s deleted."],
    [ready({ sizeBytes: null, expiresAt: null }), "Your export is ready. You can download it until tomorrow; then it’s deleted."],
    [ready({ state: "running" }), "Preparing your export. You’ll get a notification when it’s ready."],
    [ready({ state: "failed" }), "Your last export could not be prepared. Try again."],
    [ready({ state: "expired" }), "Your last export has expired and was deleted. Export again for a fresh copy."],
  ])("status %#", (e, text) => {
    expect(exportStatus(e, "en-US", "America/Chicago")).toBe(text);
  });
});

describe("deletion texts", () => {
  const impact = (n: number): DeletionImpact => ({ connections: n, delegates: n, helping: n, calendars: n, pendingProposals: n });
  it("leaves out the counted lines at 0", () => {
    expect(rightAwayLines(impact(0))).toEqual(["You’re signed out on every device."]);
    expect(onTheDayLines(impact(0))[0]).toContain("deletes 0 calendars,");
    expect(onTheDayLines(impact(0))).toHaveLength(3);
  });
  it("uses the singular at 1", () => {
    expect(rightAwayLines(impact(1))).toEqual([
      "You’re signed out on every device.",
      "Syncing with your 1 connected account pauses.",
      "1 person who helps with your calendars loses access for now and is told.",
      "You can’t help 1 person with their calendars for now; they’re told.",
    ]);
    expect(onTheDayLines(impact(1)).slice(0, 2)).toEqual([
      "Pellory gives up its access to your connected accounts and deletes 1 calendar, the events it copied from them, your delegations, your settings and your notifications.",
      "1 pending proposal is cancelled.",
    ]);
  });
  it("uses the plural at 2", () => {
    expect(rightAwayLines(impact(2)).slice(1)).toEqual([
      "Syncing with your 2 connected accounts pauses.",
      "2 people who help with your calendars lose access for now and are told.",
      "You can’t help 2 people with their calendars for now; they’re told.",
    ]);
    expect(onTheDayLines(impact(2))[1]).toBe("2 pending proposals are cancelled.");
  });
  it.each([
    ["  ALEX@pellory.TEST ", true], ["alex@pellory.test", true], ["alex@pellory.tes", false], ["", false], ["alex @pellory.test", false],
  ])("confirmation %j matches: %s", (typed, ok) => {
    expect(confirmationMatches(typed, "alex@pellory.test")).toBe(ok);
  });
});

describe("download addresses", () => {
  it.each([
    ["https://files.example/x?token=1", "https://files.example/x?token=1"],
    ["http://127.0.0.1:8787/account/exports/a/file?token=1", "http://127.0.0.1:8787/account/exports/a/file?token=1"],
    ["http://127.0.0.1:8788/account/exports/a/file", null],
    ["http://files.example/x", null],
    ["https://user:pw@files.example/x", null],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["not a url", null],
    ["\u0000https://files.example/\n", "https://files.example/"],
  ])("%j opens as %j", (url, opened) => {
    expect(allowedDownloadAddress(url, "http://127.0.0.1:8787/api")).toBe(opened);
  });
});
