import { describe, expect, it } from "vitest";
import { presetPolicy, type EventView, type GrantPolicy } from "@pellory/contract";
import { noAccessPolicy } from "../policy";
import { cardSentence } from "./card";

const base = { own: false, proposal: null } as const;
const full = { ...base, redaction: "full", title: "Design review" } as unknown as EventView;
const titles = { ...base, redaction: "titles", title: "Design review" } as unknown as EventView;
const busy = { ...base, redaction: "busy" } as unknown as EventView;
const busyPolicy: GrantPolicy = { ...noAccessPolicy, visibility: "free_busy" };

describe("the preview card's sentence", () => {
  it.each([
    ["busy by visibility", busy, busyPolicy, true, "Jordan sees only that you are busy."],
    ["busy by a filter", busy, presetPolicy("manager"), true, "Hidden from Jordan by your filters: only the time shows."],
    ["titles, viewer", titles, { ...presetPolicy("viewer"), visibility: "titles" }, true, "Jordan sees the title and time, not the details or guests. They can't change it."],
    ["full, manager", full, presetPolicy("manager"), true, "Jordan sees everything about this event. They can change it directly."],
    ["full, assistant with approval", full, presetPolicy("assistant", "propose"), true, "Jordan sees everything about this event. They can change it, with your approval."],
    ["full, scheduler, not theirs", full, presetPolicy("scheduler"), true, "Jordan sees everything about this event. They can't change it."],
    ["full, scheduler, theirs", { ...full, own: true } as EventView, presetPolicy("scheduler"), true, "Jordan sees everything about this event. They can change it directly."],
    ["full, manager, read-only calendar", full, presetPolicy("manager"), false, "Jordan sees everything about this event. They can't change it."],
  ])("%s", (_name, view, policy, writable, text) => {
    expect(cardSentence(view, "Jordan", policy as GrantPolicy, writable)).toBe(text);
  });

  it("names the proposer instead of the change sentence", () => {
    const proposed = { ...full, own: true, proposal: { id: "p", state: "pending", proposedBy: { displayName: "Jordan Lee" } } } as unknown as EventView;
    expect(cardSentence(proposed, "Jordan", presetPolicy("manager"), true)).toBe("Jordan sees everything about this event. Proposed by Jordan Lee.");
  });
});
