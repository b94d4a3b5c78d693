import { describe, expect, it } from "vitest";
import { presetPolicy } from "@pellory/contract";
import { categoryOf } from "./categories";
import { describeAuditEntry, type AuditDescribeContext, type DescribedEntry } from "./describe";
import { auditQuery, exportInput, parseAuditSearch, safeExportUrl, withFilter } from "./filters";
import { undoOffer, undoResultToast, undoneIds } from "./undo";

const ctx: AuditDescribeContext = {
  timeZone: "America/Chicago", locale: "en-US",
  calendarName: (id) => (id === "cal-work" ? "Work" : null),
  delegateName: (id) => (id === "d1" ? "Jordan" : null),
  proposalTitle: (id) => (id === "p1" ? "Vendor call" : null),
  proposalAuthor: (id) => (id === "p1" ? "Jordan" : null),
};
const t = (instant: string) => ({ instant, timeZone: "America/Chicago" });
const ev = { title: "Review", start: t("2026-03-05T16:00:00.000Z"), end: t("2026-03-05T17:00:00.000Z") };
const entry = (action: string, before: unknown = null, after: unknown = null, extra: Record<string, unknown> = {}): DescribedEntry =>
  ({ action, before, after, delegationId: null, proposalId: null, target: { type: "event", id: "e1" }, ...extra }) as DescribedEntry;
const short = (e: DescribedEntry) => {
  const d = describeAuditEntry(e, ctx);
  return [d.verb, d.subject, d.detail];
};

describe("describing entries", () => {
  it.each([
    ["event.create", entry("event.create", null, ev), ["added", "“Review”", "Thu, Mar 5 · 10:00 – 11:00 AM"]],
    ["event.delete", entry("event.delete", ev, null), ["deleted", "“Review”", "Thu, Mar 5 · 10:00 – 11:00 AM"]],
    ["event.restore without before", entry("event.restore", null, ev), ["restored a copy of", "“Review”", null]],
    ["event.restore with before", entry("event.restore", { ...ev, title: "Rev" }, ev), ["undid a change to", "“Rev”", "Title: Rev → Review"]],
    ["event.update proposed", entry("event.update", ev, { ...ev, location: "A" }, { proposalId: "p1" }), ["edited", "“Review”", "Location: A · proposed by Jordan"]],
    ["proposal.create restore", entry("proposal.create", null, { op: "create", title: "X", restore: true }), ["proposed restoring a copy of", "“X”", null]],
    ["proposal.create add", entry("proposal.create", null, { op: "create", title: "X" }), ["proposed adding", "“X”", null]],
    ["proposal.create delete", entry("proposal.create", null, { op: "delete", title: "X" }), ["proposed deleting", "“X”", null]],
    ["proposal.create move", entry("proposal.create", null, { op: "move" }, { proposalId: "p1" }), ["proposed moving", "“Vendor call”", null]],
    ["proposal.create other", entry("proposal.create", null, { op: "update" }), ["proposed changing", null, null]],
    ["proposal.approve amended", entry("proposal.approve", null, { amended: true }, { proposalId: "p1" }), ["edited and approved", "“Vendor call”", null]],
    ["proposal.approve unknown", entry("proposal.approve"), ["approved", "a proposal", null]],
    ["proposal.reject with note", entry("proposal.reject", null, { note: "No" }), ["declined", "a proposal", "“No”"]],
    ["proposal.withdraw", entry("proposal.withdraw"), ["withdrew", "a proposal", null]],
    ["proposal.expire", entry("proposal.expire"), ["let expire", "a proposal", null]],
    ["proposal.apply", entry("proposal.apply"), ["applied the approved proposal", null, null]],
    ["proposal.apply_failed deleted", entry("proposal.apply_failed", null, { reason: "not_found" }), ["couldn't apply", "a proposal", "The event was deleted meanwhile."]],
    ["proposal.apply_failed changed", entry("proposal.apply_failed", null, { reason: "changed" }), ["couldn't apply", "a proposal", "The event changed meanwhile."]],
    ["connection.connect", entry("connection.connect"), ["connected an account", null, null]],
    ["connection.reauth", entry("connection.reauth"), ["reconnected an account", null, null]],
    ["connection.pause for deletion", entry("connection.pause", null, { reason: "account_deletion" }), ["paused syncing an account", null, "An account deletion is pending."]],
    ["connection.resume after deletion", entry("connection.resume", { reason: "account_deletion" }), ["resumed syncing an account", null, "The account deletion was cancelled."]],
    ["connection.disconnect", entry("connection.disconnect"), ["disconnected an account", null, null]],
    ["connection.disconnect purged", entry("connection.disconnect", null, { phase: "purged", calendars: 1, events: 12 }),
      ["deleted the calendar data cached from", "a disconnected account", "1 calendar, 12 events"]],
    ["calendar.update", entry("calendar.update", { name: "Work" }, { color: "#fff" }, { target: { type: "calendar", id: "cal-x" } as never }),
      ["changed calendar settings for", "Work", "Colour: #fff"]],
    ["agent.register", entry("agent.register"), ["set up the Mac app connector", null, null]],
    ["agent.revoke", entry("agent.revoke"), ["removed the Mac app connector", null, null]],
    ["account.export", entry("account.export"), ["asked for a copy of the account data", null, null]],
    ["account.delete revoked", entry("account.delete", null, { phase: "sign_in_revocation", outcome: "revoked" }),
      ["ended Sign in with Apple for Pellory", null, "Pellory no longer appears under Sign in with Apple in the Apple Account."]],
    ["account.delete not revoked", entry("account.delete", null, { phase: "sign_in_revocation" }),
      ["could not end Sign in with Apple for Pellory", null, "Remove Pellory under Sign in with Apple in the Apple Account settings."]],
    ["account.delete scheduled", entry("account.delete", null, { phase: "scheduled", scheduledFor: "2026-04-01T15:00:00.000Z" }),
      ["asked to delete the account", null, "Scheduled for Apr 1, 2026, 10:00 AM."]],
    ["account.delete cancelled", entry("account.delete", null, { phase: "cancelled" }), ["cancelled the account deletion", null, "Signed in again before the date."]],
    ["account.delete done", entry("account.delete"), ["deleted the account", null, null]],
    ["grant.update", entry("grant.update", { calendarId: "cal-work", ...presetPolicy("scheduler") }, { calendarId: "cal-work", ...presetPolicy("scheduler", "propose") }, { delegationId: "d1" }),
      ["changed Jordan's access to", "Work", "Mode: Direct → Propose"]],
  ])("%s", (_n, e, expected) => {
    expect(short(e)).toEqual(expected);
  });

  it.each([
    ["before and after that are not plain objects", entry("event.update", [1], "x"), []],
    ["an event time without a zone", entry("event.move", ev, { start: { instant: "2026-03-05T18:00:00.000Z" } }), []],
  ])("ignores %s", (_n, e, changes) => {
    expect(describeAuditEntry(e, ctx).changes).toEqual(changes);
  });

  it.each([
    ["a move within one day gives two time ranges", { ...ev, start: t("2026-03-05T19:00:00.000Z"), end: t("2026-03-05T20:00:00.000Z") },
      [{ label: "When", before: "10:00 – 11:00 AM", after: "1:00 – 2:00 PM" }]],
    ["a move to another day gives full ranges", { start: t("2026-03-06T16:00:00.000Z"), end: t("2026-03-06T17:00:00.000Z") },
      [{ label: "When", before: "Thu, Mar 5 · 10:00 – 11:00 AM", after: "Fri, Mar 6 · 10:00 – 11:00 AM" }]],
    ["a 100-character description is cut to 79 and an ellipsis", { description: "d".repeat(100) },
      [{ label: "Description", before: null, after: `${"d".repeat(79)}…` }]],
    ["guests by name else e-mail, shows-as words", { attendees: [{ name: "Ana", email: "a@x" }, { email: "b@x" }], transparency: "transparent" },
      [{ label: "Guests", before: null, after: "Ana, b@x" }, { label: "Shows as", before: null, after: "free" }]],
    ["an unchanged field adds nothing", { title: "Review" }, []],
  ])("event changes: %s", (_n, after, changes) => {
    expect(describeAuditEntry(entry("event.move", ev, after), ctx).changes).toEqual(changes);
  });

  it("categories; unknown actions count as accounts", () => {
    expect(["event.restore", "proposal.apply", "delegation.leave", "agent.revoke", "made.up"].map(categoryOf))
      .toEqual(["events", "proposals", "access", "accounts", "accounts"]);
  });
});

describe("undo offers", () => {
  const owner = { isOwner: true, userId: "owner", email: "owner@x.test" };
  const delegate = { isOwner: false, userId: "jordan" };
  const e = (action: string, actorId: string, before: unknown = null) => ({ id: "a1", action, actorId, before }) as Parameters<typeof undoOffer>[0];
  it.each([
    ["owner on a delegate's edit", e("event.update", "jordan"), owner, new Set<string>(), { label: "Undo", explanation: null }],
    ["delegate on its own move", e("event.move", "jordan"), delegate, new Set<string>(), { label: "Undo", explanation: null }],
    ["delegate on the owner's edit", e("event.update", "owner"), delegate, new Set<string>(), null],
    ["an entry already undone", e("event.update", "jordan"), owner, new Set(["a1"]), null],
    ["an addition", e("event.create", "owner"), owner, new Set<string>(), null],
    ["a deletion with an outside guest", e("event.delete", "owner", { attendees: [{ email: "guest@y.test" }, { email: "owner@x.test" }] }), owner, new Set<string>(),
      { label: "Restore as a copy", explanation: "Calendars can’t undelete, so this adds a new copy of the event. Its guests get a new invitation." }],
    ["a deleted occurrence without guests", e("event.delete", "owner", { kind: "exception", masterId: "m1", attendees: [] }), owner, new Set<string>(),
      { label: "Restore as a copy", explanation: "Calendars can’t undelete, so this adds a new copy of the occurrence, outside its series." }],
    ["a deletion without a guest list", e("event.delete", "owner", {}), owner, new Set<string>(),
      { label: "Restore as a copy", explanation: "Calendars can’t undelete, so this adds a new copy of the event. If it had guests, they get a new invitation." }],
  ])("%s", (_n, entry, viewer, undone, expected) => {
    expect(undoOffer(entry, viewer, undone)).toEqual(expected);
  });

  it("collects the ids that later entries undid", () => {
    expect([...undoneIds([{ undoOfAuditEventId: null }, { undoOfAuditEventId: "a1" }])]).toEqual(["a1"]);
  });

  it.each([
    ["event.update", { kind: "applied" }, "Undone", undefined, true],
    ["event.delete", { kind: "queued" }, "Restored as a copy · waiting to sync", undefined, true],
    ["event.delete", { kind: "proposal" }, "Sent to Alex for approval", "Restoring it needs their approval too.", true],
    ["event.move", { kind: "proposal" }, "Sent to Alex for approval", "Undoing needs their approval too.", true],
    ["event.move", { kind: "conflict" }, "Couldn't undo", "The event changed since. Reopen it and try again.", false],
  ])("undo of %s answered %j", (action, result, title, description, through) => {
    const out = undoResultToast(action, result as never, "Alex");
    expect([out.toast.title, out.toast.description, out.through]).toEqual([title, description, through]);
  });
});

describe("filters and export", () => {
  const now = Date.parse("2026-03-04T12:00:00.000Z");
  it.each([
    [{}, { principalId: "me", limit: 50, from: "2026-02-02T12:00:00.000Z" }],
    [{ who: "me", what: "events", since: "7d" }, { principalId: "me", limit: 50, actorId: "me", from: "2026-02-25T12:00:00.000Z",
      actions: ["event.create", "event.update", "event.move", "event.delete", "event.restore"] }],
    [{ delegate: "d1", since: "all", target: "e1" }, { principalId: "me", limit: 50, delegationId: "d1", targetType: "event", targetId: "e1" }],
  ])("own log: %j", (search, expected) => {
    expect(auditQuery(search as never, { principalId: "me", userId: "me", pageStartMs: now })).toEqual(expected);
  });

  it("who and delegate count only on the user's own log", () => {
    expect(auditQuery({ who: "x", delegate: "d1", since: "90d" }, { principalId: "owner", userId: "me", pageStartMs: now }))
      .toEqual({ principalId: "owner", limit: 50, from: "2025-12-04T12:00:00.000Z" });
  });

  it.each([
    ["who", "all", {}],
    ["what", "all", {}],
    ["since", "30d", {}],
    ["delegate", "any", {}],
    ["since", "7d", { since: "7d" }],
    ["target", null, {}],
  ] as const)("setting %s to %s", (key, value, expected) => {
    expect(withFilter({ target: "e1" , ...(key === "target" ? {} : { [key]: "x" }) } as never, key, value))
      .toEqual(key === "target" ? expected : { target: "e1", ...expected });
  });

  it("a URL without since and what reads as the defaults, and unknown values are dropped", () => {
    expect(parseAuditSearch({ what: "nonsense", since: "30d", who: "me", extra: "x" })).toEqual({ who: "me" });
  });

  it("export asks for the filter's period up to a minute after the page opened", () => {
    expect(exportInput({ since: "7d" }, "me", now)).toEqual({ principalId: "me", format: "csv", from: "2026-02-25T12:00:00.000Z", to: "2026-03-04T12:01:00.000Z" });
    expect(exportInput({ since: "all" }, "me", now).from).toBe("2020-01-01T00:00:00.000Z");
  });

  it.each([
    ["https://files.example/x.csv?sig=1", "https://files.example/x.csv?sig=1"],
    ["http://127.0.0.1:8787/audit/export/abc", "http://127.0.0.1:8787/audit/export/abc"],
    ["http://127.0.0.1:9999/audit/export/abc", null],
    ["http://files.example/x.csv", null],
    ["javascript:alert(1)", null],
    ["https://user:pw@files.example/x", null],
    ["not a url \u0000", null],
  ])("an export address %s opens as %s", (url, expected) => {
    expect(safeExportUrl(url, "http://127.0.0.1:8787/api")).toBe(expected);
  });
});
