import { describe, expect, it } from "vitest";
import type { EventTime, ProposalView } from "@pellory/contract";
import { amendFields, buildAmendedPayload, initialAmendForm } from "./amend";
import { decidedStates, proposalStateLabels } from "./labels";
import { approveAllOutcome, approvedToast, declinedToast, joinSentences } from "./messages";
import { fieldChanges, proposalSummary } from "./summary";

const ctx = { timeZone: "America/Chicago", locale: "en-US" };
const at = (instant: string, timeZone = "America/Chicago"): EventTime => ({ instant, timeZone }) as EventTime;
const day = (date: string): EventTime => ({ date }) as EventTime;
// 10:00–11:00 Chicago on Thu Mar 5, 2026
const target = { start: at("2026-03-05T16:00:00.000Z"), end: at("2026-03-05T17:00:00.000Z") };

function view(op: "create" | "update" | "move" | "delete", payload: unknown, over: Partial<ProposalView> = {}): ProposalView {
  return {
    proposal: { op, payload, id: "p1", tenantId: "owner", state: "pending" } as unknown as ProposalView["proposal"],
    proposedBy: { userId: "u2", displayName: "Jordan Lee", email: "jordan@x.test", hue: 55 } as unknown as ProposalView["proposedBy"],
    calendar: { id: "c1", name: "Work", color: "#7B3FE4" } as ProposalView["calendar"],
    targetTitle: "Design review", targetSpan: target, ...over,
  };
}

describe("proposal summaries", () => {
  it.each([
    ["an end-only update fills the start from the target", view("update", { end: at("2026-03-05T17:30:00.000Z") }),
      { title: "Design review", timeChange: { before: "10:00 – 11:00 AM", after: "10:00 – 11:30 AM" }, day: "Thu, Mar 5", changes: [] }],
    ["a same-day move uses compact times and names the day", view("move", { start: at("2026-03-05T20:00:00.000Z"), end: at("2026-03-05T21:00:00.000Z") }),
      { timeChange: { before: "10:00 – 11:00 AM", after: "2:00 – 3:00 PM" }, day: "Thu, Mar 5" }],
    ["a move to another day uses full ranges and no day", view("move", { start: at("2026-03-06T16:00:00.000Z"), end: at("2026-03-06T17:00:00.000Z") }),
      { timeChange: { before: "Thu, Mar 5 · 10:00 – 11:00 AM", after: "Fri, Mar 6 · 10:00 – 11:00 AM" }, day: null }],
    ["a move to the same span shows only the new range", view("move", { ...target }),
      { timeChange: { before: null, after: "Thu, Mar 5 · 10:00 – 11:00 AM" }, day: null }],
    ["a delete without a target span has no time", view("delete", null, { targetSpan: null, targetTitle: null }),
      { title: "an event", when: null, timeChange: null, changes: [], span: null }],
    ["a create takes its title and range, and an empty title reads (No title)", view("create", { title: "", start: day("2026-03-06"), end: day("2026-03-07") }),
      { title: "(No title)", when: "Fri, Mar 6 · All day", timeChange: null, span: { start: day("2026-03-06"), end: day("2026-03-07") } }],
    ["an update with a title puts it first", view("update", { title: "Roadmap", location: "" }),
      { changes: ["Title → “Roadmap”", "Removes the location"], timeChange: null, when: "Thu, Mar 5 · 10:00 – 11:00 AM" }],
  ])("%s", (_name, v, expected) => {
    expect(proposalSummary(v, ctx)).toMatchObject(expected);
  });

  it.each([
    [{ location: "Room 4" }, ["Location → Room 4"]],
    [{ description: "x" }, ["New description"]],
    [{ description: "" }, ["Removes the description"]],
    [{ attendees: [] }, ["Removes every guest"]],
    [{ attendees: [{ email: "a@x.test", name: "Ana" }, { email: "b@x.test" }] }, ["Guests → Ana, b@x.test"]],
    [{ transparency: "transparent" }, ["Shows as free"]],
    [{ transparency: "opaque" }, ["Shows as busy"]],
    [{ rrule: null }, ["Stops repeating"]],
    [{ categories: [] }, ["Categories → none"]],
    [{ conferenceUrl: "https://meet.example/x" }, ["Adds a video call link"]],
    // The order is fixed, whatever order the payload's keys come in.
    [{ conferenceUrl: null, status: "tentative", visibility: "private", location: "A" },
      ["Location → A", "Visibility → private", "Status → tentative", "Removes the video call link"]],
  ])("field changes of %j", (payload, expected) => {
    expect(fieldChanges(payload)).toEqual(expected);
  });
});

describe("states", () => {
  it("decided states are all but pending, in order, and each has its label", () => {
    expect(decidedStates).toEqual(["approved", "applied", "apply_failed", "rejected", "withdrawn", "expired"]);
    expect(proposalStateLabels.apply_failed).toEqual({ label: "Approved · could not be applied", tone: "danger" });
  });
});

describe("decision texts", () => {
  it.each([
    [["Approved 2 proposals", " 1 could not be approved "], "Approved 2 proposals. 1 could not be approved."],
    [["Done!", "", null, "Really?"], "Done! Really?"],
    [["Wait…", "next."], "Wait… next."],
  ])("joins %j", (parts, expected) => {
    expect(joinSentences(...parts)).toBe(expected);
  });

  it.each([
    [3, 0, "success", "Approved 3 proposals.", undefined],
    [2, 1, "danger", "Approved 2 proposals. 1 could not be approved (changed or expired). It stays in the list.", "1 could not be approved (changed or expired). It stays in the list."],
    [1, 2, "danger", "Approved 1 proposal. 2 could not be approved (changed or expired). They stay in the list.", "2 could not be approved (changed or expired). They stay in the list."],
  ])("approving all: %i approved, %i failed", (decided, failed, tone, message, description) => {
    const out = approveAllOutcome(decided, failed);
    expect([out.toast.tone, out.message, out.toast.description]).toEqual([tone, message, description]);
  });

  it.each([
    ["applied", "success", "Approved “Lunch”", "Written to Work."],
    ["approved", "success", "Approved “Lunch”", "It reaches Work when the connection syncs."],
    ["apply_failed", "danger", "Approved “Lunch”, but it couldn't be applied", "The event changed after Jordan proposed this."],
  ] as const)("approving with the answer %s", (state, tone, title, description) => {
    expect(approvedToast("Lunch", state, "Jordan", "Work")).toEqual({ tone, title, description });
  });

  it("declining says whether the note went along", () => {
    expect(declinedToast("Lunch", "Jordan", false).description).toBe("Jordan is told.");
    expect(declinedToast("Lunch", "Jordan", true).description).toBe("Jordan is told, with your note.");
  });
});

describe("edit and approve", () => {
  it("an all-day span shows its last day and writes the day after it as the exclusive end", () => {
    const v = view("create", { title: "Offsite", start: day("2026-03-09"), end: day("2026-03-11") });
    const s = proposalSummary(v, ctx);
    const form = initialAmendForm(s.title, s.span, ctx.timeZone);
    expect([form.allDay, form.startDate, form.endDate]).toEqual([true, "2026-03-09", "2026-03-10"]);
    const out = buildAmendedPayload(v, { ...form, title: " Offsite v2 ", endDate: "2026-03-11" }, amendFields(v, s.span));
    expect(out).toEqual({ ok: true, payload: { title: "Offsite v2", start: day("2026-03-09"), end: day("2026-03-12") } });
  });

  it("a span from one zone to another, approved unchanged, sends the instants it showed, each in its own zone", () => {
    const span = { start: at("2026-03-05T16:00:00.000Z", "America/Chicago"), end: at("2026-03-05T18:00:00.000Z", "Europe/London") };
    const v = view("move", span);
    const s = proposalSummary(v, ctx);
    const form = initialAmendForm(s.title, s.span, ctx.timeZone);
    expect([form.startTime, form.endTime]).toEqual(["10:00", "18:00"]);
    expect(buildAmendedPayload(v, form, amendFields(v, s.span))).toEqual({ ok: true, payload: span });
  });

  it("an end-only update offers only the times", () => {
    const v = view("update", { end: at("2026-03-05T17:30:00.000Z") });
    expect(amendFields(v, proposalSummary(v, ctx).span)).toEqual({ title: false, times: true });
  });

  it.each([
    ["an empty title", view("create", { title: "x", start: day("2026-03-09"), end: day("2026-03-10") }), { title: "  " }, "Add a title."],
    ["an end before the start", view("move", { ...target }), { endDate: "2026-03-04" }, "The event must end after it starts."],
    ["a deletion", view("delete", null), {}, "A deletion has nothing to edit."],
    ["a move without times", view("move", {}, { targetSpan: null }), {}, "Nothing to change."],
  ])("%s is refused before anything is sent", (_n, v, over, error) => {
    const s = proposalSummary(v, ctx);
    const form = { ...initialAmendForm(s.title, s.span, ctx.timeZone), ...over };
    expect(buildAmendedPayload(v, form, amendFields(v, s.span))).toEqual({ ok: false, error });
  });
});
