import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, test } from "vitest";
import { weekEventsKey } from "../../data/api/keys";
import { toastQueue } from "../../design/toast";
import { eventView, userId } from "../views/testViews";
import { cachedEtag, cachedEventView, eventTimes } from "./eventTimes";
import { allowedScopes, chooseScope, scopeChoice } from "./scope";
import { requestScope, useScopePrompt, useUndoStack } from "./stores";
import { eventDisplayTitle } from "./texts";
import { pushUndo, undoLast } from "./undo";

const chicago = "America/Chicago";
const series = { rrule: "FREQ=WEEKLY" };
const calendarWith = (scopes: readonly string[] | undefined) =>
  scopes ? { capabilities: { canInvite: false, recurrenceScopes: [...scopes] as never, writable: true } } : undefined;

function toastsShown() {
  return toastQueue.visibleToasts.map((t) => ({ title: t.content.title, description: t.content.description, tone: t.content.tone, action: t.content.action?.label }));
}

afterEach(() => {
  for (const t of [...toastQueue.visibleToasts]) toastQueue.close(t.key);
  useUndoStack.getState().clear();
  useScopePrompt.getState().answer(null);
});

describe("the scope of a change", () => {
  test.each([
    ["an event outside a series", {}, undefined, allowedScopes("move"), { scope: "series" }],
    ["an occurrence, calendar silent about scopes", series, undefined, allowedScopes("move"), { offer: ["instance", "following", "series"] }],
    ["an occurrence, calendar with every scope", series, ["instance", "following", "series"], allowedScopes("move"), { offer: ["instance", "following", "series"] }],
    ["an occurrence, calendar with one scope", series, ["series"], allowedScopes("move"), { scope: "series" }],
    ["an occurrence, calendar with instance only", { recurrenceMasterId: "0190a1b2-0000-7000-8000-00000000aaaa" }, ["instance"], allowedScopes("move"), { scope: "instance" }],
    ["an occurrence, calendar with no scope listed", series, [], allowedScopes("move"), { offer: ["instance", "following", "series"] }],
    ["a title edit, calendar with series only", series, ["series"], allowedScopes("edit", { title: "New" }), { scope: "series" }],
    ["a rule change, calendar with every scope", series, ["instance", "following", "series"], allowedScopes("edit", { rrule: "FREQ=DAILY" }), { offer: ["following", "series"] }],
    ["a rule change, calendar with instance and series", series, ["instance", "series"], allowedScopes("edit", { rrule: null }), { scope: "series" }],
    ["a rule change, calendar with instance only", series, ["instance"], allowedScopes("edit", { rrule: "FREQ=DAILY" }), { scope: "series" }],
    ["a busy occurrence with a master", { redaction: "busy", recurrenceMasterId: "0190a1b2-0000-7000-8000-00000000aaaa" }, ["instance", "series"], allowedScopes("delete"), { offer: ["instance", "series"] }],
  ] as const)("%s", (_name, overrides, scopes, allowed, expected) => {
    expect(scopeChoice(eventView(overrides), calendarWith(scopes), allowed)).toEqual(expected);
  });

  test("asks only when there is a choice, and a newer question cancels the pending one", async () => {
    const view = eventView(series);
    expect(await chooseScope("move", eventView({}), "Gym", undefined)).toBe("series");
    const first = chooseScope("move", view, "Gym", calendarWith(["instance", "series"]));
    expect(useScopePrompt.getState().request).toMatchObject({ action: "move", title: "Gym", allowed: ["instance", "series"] });
    const second = requestScope("delete", "Gym", ["series"]);
    expect(await first).toBeNull();
    useScopePrompt.getState().answer("series");
    expect(await second).toBe("series");
    expect(useScopePrompt.getState().request).toBeNull();
  });
});

describe("display titles", () => {
  test.each([
    ["a titled event", { title: "Gym" }, "Gym"],
    ["an empty title", { title: "" }, "(No title)"],
    ["a busy event", { redaction: "busy" }, "Busy"],
  ])("%s", (_name, overrides, expected) => {
    expect(eventDisplayTitle(eventView(overrides))).toBe(expected);
  });
});

describe("the undo stack", () => {
  test("keeps the newest 20 entries", () => {
    for (let i = 1; i <= 21; i++) pushUndo(`Move "${i}"`, async () => {});
    const labels = useUndoStack.getState().entries.map((e) => e.label);
    expect(labels).toHaveLength(20);
    expect(labels[0]).toBe('Move "2"');
    expect(labels.at(-1)).toBe('Move "21"');
  });

  test("an empty stack has nothing to undo", async () => {
    await undoLast();
    expect(toastsShown()).toEqual([{ title: "Nothing to undo", description: undefined, tone: undefined, action: undefined }]);
  });

  test("an entry taken by undoLast leaves the toast's Undo with nothing to undo, and the other way round", async () => {
    let runs = 0;
    const first = pushUndo('Move "Gym"', async () => { runs += 1; });
    await undoLast();
    expect(runs).toBe(1);
    expect(toastsShown()[0]).toEqual({ title: "Undone", description: 'Move "Gym"', tone: "success", action: undefined });
    first.onAction();
    expect(runs).toBe(1);
    expect(toastsShown()[0]?.title).toBe("Nothing to undo");

    const second = pushUndo('Delete "Gym"', async () => { runs += 1; }, { title: "Restored as a copy" });
    second.onAction();
    await expect.poll(() => toastsShown()[0]?.title).toBe("Restored as a copy");
    expect(runs).toBe(2);
    await undoLast();
    expect(runs).toBe(2);
    expect(toastsShown()[0]?.title).toBe("Nothing to undo");
  });

  test("a failed undo says why", async () => {
    pushUndo('Edit "Gym"', async () => { throw new Error("boom"); });
    await undoLast();
    expect(toastsShown()[0]).toEqual({ title: "Couldn't undo", description: "Something went wrong. Try again.", tone: "danger", action: undefined });
  });
});

describe("event times and the cache", () => {
  const allDay = { start: "2026-03-05", end: "2026-03-07", allDay: true };
  const timed = { start: "2026-03-04T16:00:00.000Z", end: "2026-03-04T16:30:00.000Z", allDay: false };

  test("all-day ranges send dates, timed ranges instants in the event's zone or the user's", () => {
    expect(eventTimes(allDay, "Europe/Berlin", chicago)).toEqual({ start: { date: "2026-03-05" }, end: { date: "2026-03-07" } });
    expect(eventTimes({ start: "2026-03-04T16:00Z", end: "2026-03-04T16:30:00+00:00", allDay: false }, "Europe/Berlin", chicago)).toEqual({
      start: { instant: "2026-03-04T16:00:00.000Z", timeZone: "Europe/Berlin" },
      end: { instant: "2026-03-04T16:30:00.000Z", timeZone: "Europe/Berlin" },
    });
    expect(eventTimes(timed, null, chicago).start).toEqual({ instant: "2026-03-04T16:00:00.000Z", timeZone: chicago });
  });

  test("an occurrence that is not loaded is found in the principal's cached week slices only", () => {
    const gymView = eventView({ title: "Gym", etag: '"0000000a"' });
    const busyView = eventView({ redaction: "busy" });
    const client = new QueryClient();
    client.setQueryData(weekEventsKey(userId, null, "2026-03-02"), [gymView]);
    client.setQueryData(weekEventsKey("0190a1b2-0000-7000-8000-000000000009", null, "2026-03-02"), [busyView]);
    expect(cachedEventView(client, userId, gymView.instanceId)).toBe(gymView);
    expect(cachedEventView(client, userId, busyView.instanceId)).toBeUndefined();
    expect(cachedEtag(client, userId, gymView.eventId!)).toBe('"0000000a"');
    expect(cachedEtag(client, userId, busyView.eventId!)).toBeNull();
  });
});
