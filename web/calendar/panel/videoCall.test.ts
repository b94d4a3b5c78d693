import { describe, expect, it } from "vitest";
import { joinPhase } from "../views/JoinButton";
import { callStatusText } from "./videoCall";

const at = (hhmmss: string) => Date.parse(`2026-03-04T${hhmmss}Z`);
const timeOfDay = (ms: number) => new Date(ms).toISOString().slice(11, 16);

describe("where a meeting from 10:00 to 10:00 stands", () => {
  it.each([
    ["09:49:59", "upcoming", null],
    ["09:50:00", "soon", "Starts in 10 min"],
    ["09:58:30", "soon", "Starts in 2 min"],
    ["09:59:00", "soon", "Starting now"],
    ["09:59:30", "soon", "Starting now"],
    ["10:00:00", "live", "In progress · until 10:01"],
    ["10:00:59", "live", "In progress · until 10:01"],
    ["10:01:00", "ended", "Ended"],
  ])("at %s it is %s", (now, phase, text) => {
    const start = at("10:00:00");
    expect(joinPhase(at(now), start, start)).toBe(phase);
    expect(callStatusText(joinPhase(at(now), start, start), at(now), start, start, timeOfDay)).toBe(text);
  });
});
