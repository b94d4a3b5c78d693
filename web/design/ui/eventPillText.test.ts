import { describe, expect, test } from "vitest";
import { eventAccessibleLabel, eventStatusText, type EventTextInput } from "./eventPillText";

describe("event pill texts", () => {
  test.each<[EventTextInput, string, string | null]>([
    [{ title: "Stand-up", timeLabel: "9:00" }, "", null],
    [{ title: "Lunch", timeLabel: "12:00", visibility: "busy" }, "Free/busy only", "Busy, 12:00. Free/busy only"],
    [{ title: "Dentist", timeLabel: "14:00", status: "proposed", proposedBy: "Sam" }, "Proposed by Sam, awaiting approval", "Dentist, 14:00. Proposed by Sam, awaiting approval"],
    [{ title: "Dentist", status: "proposed" }, "Proposed, awaiting approval", "Dentist. Proposed, awaiting approval"],
    [{ title: "Sync", timeLabel: "16:00", status: "tentative", readOnly: true }, "Tentative. Read-only", "Sync, 16:00. Tentative. Read-only"],
    [{ title: "Offsite", timeLabel: "9:00", status: "declined" }, "Declined", "Offsite, 9:00. Declined"],
    [{ title: "Retro", status: "cancelled" }, "Cancelled", "Retro. Cancelled"],
    [
      { title: "Secret", timeLabel: "8:00", visibility: "busy", status: "proposed", readOnly: true },
      "Free/busy only. Proposed, awaiting approval. Read-only",
      "Busy, 8:00. Free/busy only. Proposed, awaiting approval. Read-only",
    ],
  ])("%o", (input, status, label) => {
    expect(eventStatusText(input)).toBe(status);
    expect(eventAccessibleLabel(input)).toBe(label);
  });
});
