import { describe, expect, it } from "vitest";
import { expand, truncateRule } from "../src/store/recurrence";

const zone = "America/Chicago";
const t = (instant: string) => ({ instant, timeZone: zone });
const starts = (rule: string, start = t("2026-03-02T15:30:00.000Z"), end = t("2026-03-02T15:45:00.000Z"), exdates: any[] = [], from = "2026-03-01T00:00:00.000Z", to = "2026-03-31T00:00:00.000Z") =>
  expand(start, end, rule, exdates, Date.parse(from), Date.parse(to)).map((o) => ("instant" in o.start ? o.start.instant : o.start.date));

describe("expanding rules", () => {
  it("keeps the wall time across the spring clock change", () => {
    const s = starts("FREQ=DAILY;COUNT=10", t("2026-03-05T15:30:00.000Z"), t("2026-03-05T15:45:00.000Z"));
    expect(s[0]).toBe("2026-03-05T15:30:00.000Z"); // 09:30 CST
    expect(s[4]).toBe("2026-03-09T14:30:00.000Z"); // 09:30 CDT
    expect(s).toHaveLength(10);
  });

  it.each([
    ["FREQ=WEEKLY;BYDAY=MO,WE,FR", 13],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", 3],
    ["FREQ=WEEKLY;BYDAY=TU;COUNT=2", 2],
    ["FREQ=WEEKLY;BYDAY=MO;UNTIL=20260316T235959Z", 3],
    ["FREQ=MONTHLY;BYDAY=-1MO", 1],
    ["FREQ=HOURLY", 1],
  ])("%s gives %i occurrences in March", (rule, n) => {
    expect(starts(rule)).toHaveLength(n);
  });

  it("leaves out excluded occurrences, which still count towards COUNT", () => {
    const s = starts("FREQ=DAILY;COUNT=3", undefined, undefined, [t("2026-03-03T15:30:00.000Z")]);
    expect(s).toEqual(["2026-03-02T15:30:00.000Z", "2026-03-04T15:30:00.000Z"]);
  });

  it("expands all-day series and skips 29 February in other years", () => {
    const s = expand({ date: "2024-02-29" }, { date: "2024-03-01" }, "FREQ=YEARLY", [], Date.parse("2024-01-01T00:00:00Z"), Date.parse("2029-01-01T00:00:00Z"));
    expect(s.map((o) => (o.start as { date: string }).date)).toEqual(["2024-02-29", "2028-02-29"]);
  });

  it("ends a series just before an occurrence", () => {
    const rule = truncateRule("FREQ=DAILY;COUNT=30", t("2026-03-05T15:30:00.000Z"));
    expect(rule).toBe("FREQ=DAILY;UNTIL=20260305T152959Z");
    expect(starts(rule)).toEqual(["2026-03-02T15:30:00.000Z", "2026-03-03T15:30:00.000Z", "2026-03-04T15:30:00.000Z"]);
  });
});
