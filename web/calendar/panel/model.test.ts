import { describe, expect, it } from "vitest";
import type { Attendee, CalendarItem } from "@pellory/contract";
import { eventView, otherId, userId } from "../views/testViews";
import { actionBlockedReason, descriptionRuns, eventStatusLine, guestSummary, guestsWithOrganizer } from "./model";

const person = (email: string, over: Partial<Attendee> = {}): Attendee => ({
  email, name: null, response: "needs_action", isOrganizer: false, isOptional: false, isSelf: false, ...over,
});

describe("status line", () => {
  const proposal = (state: string, by: string | null) => ({
    id: "0190a1b2-0000-7000-8000-0000000000f1", state, proposedBy: { userId: by, displayName: "Sam", email: "sam@example.com", hue: 10 },
  });
  it.each<[string, Record<string, unknown>, string | null]>([
    ["a plain event", {}, null],
    ["the user's pending proposal", { proposal: proposal("pending", userId) }, "Proposed by you, awaiting approval"],
    ["someone else's pending proposal", { proposal: proposal("pending", otherId) }, "Proposed by Sam, awaiting approval"],
    ["an approved proposal", { proposal: proposal("approved", otherId) }, "Approved, waiting to sync"],
    ["a busy event", { redaction: "busy" }, "Free/busy only: details are hidden."],
    ["a cancelled event", { status: "cancelled" }, "Cancelled"],
    ["a tentative event", { status: "tentative" }, "Tentative"],
    ["an event the user declined", { selfResponse: "declined" }, "Declined"],
  ])("%s", (_name, over, line) => expect(eventStatusLine(eventView(over), userId)).toBe(line));

});

describe("actionBlockedReason", () => {
  const calendar = (over: { writable?: boolean; status?: string; role?: string; edit?: string; del?: string } = {}) =>
    ({
      name: "Family",
      capabilities: { writable: over.writable ?? true, canInvite: true, recurrenceScopes: ["series"] },
      connectionStatus: over.status ?? "active",
      access: { role: over.role ?? "owner", edit: over.edit ?? "all", delete: over.del ?? "all" },
    }) as unknown as CalendarItem;
  const proposal = { id: "0190a1b2-0000-7000-8000-0000000000f1", state: "pending", proposedBy: { userId, displayName: "Me", email: "me@example.com", hue: 1 } };
  it.each<[string, Record<string, unknown>, CalendarItem | undefined, "edit" | "delete", string]>([
    ["a proposal", { proposal }, calendar({ writable: false }), "edit", "Proposals are approved or declined by the calendar owner."],
    ["a read-only calendar", {}, calendar({ writable: false, status: "disconnected" }), "edit", "This calendar is read-only."],
    ["a disconnected account", {}, calendar({ status: "disconnected" }), "delete", "This account is disconnected."],
    ["a busy event", { redaction: "busy" }, calendar({ role: "delegate", edit: "none" }), "edit", "The details of this event are hidden from you."],
    ["no edit access", {}, calendar({ role: "delegate", edit: "none" }), "edit", "Your access doesn't let you change events on Family."],
    ["no delete access", {}, calendar({ role: "delegate", del: "none" }), "delete", "Your access doesn't let you delete events on Family."],
    ["delete own only, someone else's event", { own: false }, calendar({ role: "delegate", del: "own" }), "delete", "You can only delete events you created."],
    ["delete own only, an own event", { own: true }, calendar({ role: "delegate", del: "own" }), "delete", "You can view this event but not change it."],
    ["an unknown calendar", {}, undefined, "edit", "You can view this event but not change it."],
  ])("%s", (_name, over, cal, action, reason) => expect(actionBlockedReason(eventView(over), cal, action)).toBe(reason));
});

describe("guests", () => {
  const organizer = { email: " Olga@Example.com ", name: "Olga", isSelf: false };
  it("marks the organizer among the attendees and lists organizers first", () => {
    const guests = guestsWithOrganizer([person("a@example.com"), person("olga@example.com")], organizer);
    expect(guests.map((g) => [g.email, g.isOrganizer])).toEqual([["olga@example.com", true], ["a@example.com", false]]);
  });
  it("adds a missing organizer first as accepted", () => {
    const guests = guestsWithOrganizer([person("a@example.com")], organizer);
    expect(guests[0]).toEqual({ email: " Olga@Example.com ", name: "Olga", response: "accepted", isOrganizer: true, isOptional: false, isSelf: false });
  });
  it("adds no organizer to an event without guests", () => expect(guestsWithOrganizer([], organizer)).toEqual([]));
  it.each([
    [[person("a@x.io")], "1 guest · 1 awaiting"],
    [[person("a@x.io", { response: "accepted" }), person("b@x.io", { response: "declined" }), person("c@x.io", { response: "accepted" }), person("d@x.io", { response: "tentative" })], "4 guests · 2 accepted · 1 tentative · 1 declined"],
    [[], "0 guests"],
  ])("summary %#", (guests, text) => expect(guestSummary(guests)).toBe(text));
});

describe("descriptionRuns", () => {
  const lines = (n: number) => Array.from({ length: n }, (_, i) => `line ${i}`);
  it.each([
    ["a short text stays whole", "one\n\ntwo", 3, ["one\n\ntwo"]],
    ["exactly one run's worth stays whole", lines(3).join("\n"), 3, [lines(3).join("\n")]],
    ["longer texts are cut every n lines", lines(7).join("\n"), 3, ["line 0\nline 1\nline 2", "line 3\nline 4\nline 5", "line 6"]],
    // The empty line goes to the start of the next run, where a block draws it.
    ["a cut never falls after an empty line", "a\nb\n\nc\nd\ne\nf", 3, ["a\nb\n\nc", "d\ne\nf"]],
    ["empty lines at a cut stay with the run that continues", "a\nb\nc\n\nd\ne", 3, ["a\nb\nc", "\nd\ne"]],
  ])("%s", (_, text, n, runs) => {
    expect(descriptionRuns(text, n)).toEqual(runs);
    expect(descriptionRuns(text, n).join("\n")).toBe(text);
  });
});
