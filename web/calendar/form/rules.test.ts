import { describe, expect, it } from "vitest";
import { endingText, parseRule, presetLabels, presetOfRule, presetRule, ruleEnding, ruleText, weekdayCode, type RepeatPreset } from "./rules";

describe("parseRule", () => {
  it("splits at ';' into upper-case entries and drops parts without '='", () => {
    expect(parseRule("freq=weekly;byday=mo;junk;;UNTIL=20261231T000000Z")).toEqual([
      { key: "FREQ", value: "WEEKLY" },
      { key: "BYDAY", value: "MO" },
      { key: "UNTIL", value: "20261231T000000Z" },
    ]);
  });
});

describe("weekdayCode", () => {
  it.each([
    ["2026-03-15", "SU"],
    ["2026-03-16", "MO"],
    ["2026-03-17", "TU"],
    ["2026-03-21", "SA"],
    // Day codes come from the date, whatever the machine's zone.
    ["2026-12-31", "TH"],
  ])("%s is %s", (date, code) => expect(weekdayCode(date)).toBe(code));
});

describe("presetRule", () => {
  it.each<[RepeatPreset, string, string, string, string | null]>([
    ["none", "2026-03-17", "", "COUNT=3", null],
    ["daily", "2026-03-17", "", "", "FREQ=DAILY"],
    ["weekdays", "2026-03-17", "", "", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"],
    ["weekly", "2026-03-17", "", "", "FREQ=WEEKLY;BYDAY=TU"],
    ["weekly", "2026-03-18", "", "UNTIL=20261231T235959Z", "FREQ=WEEKLY;BYDAY=WE;UNTIL=20261231T235959Z"],
    ["monthly", "2026-03-05", "", "", "FREQ=MONTHLY;BYMONTHDAY=5"],
    ["yearly", "2026-03-05", "", "COUNT=2", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5;COUNT=2"],
    ["custom", "2026-03-17", "  RRULE:FREQ=DAILY;COUNT=3 ", "", "FREQ=DAILY;COUNT=3"],
    ["custom", "2026-03-17", "rrule:FREQ=HOURLY", "", "FREQ=HOURLY"],
    // A custom rule keeps its own ending; the event's old one is not added.
    ["custom", "2026-03-17", "FREQ=DAILY", "COUNT=9", "FREQ=DAILY"],
    ["custom", "2026-03-17", "  RRULE:  ", "", null],
  ])("%s on %s (custom %j, ending %j) gives %j", (preset, start, custom, ending, rule) => {
    expect(presetRule(preset, start, custom, ending)).toBe(rule);
  });
});

describe("presetOfRule", () => {
  it.each<[string | null, string, RepeatPreset]>([
    [null, "2026-03-17", "none"],
    ["FREQ=DAILY", "2026-03-17", "daily"],
    ["FREQ=DAILY;BYDAY=MO", "2026-03-17", "custom"],
    ["FREQ=WEEKLY;BYDAY=TU", "2026-03-17", "weekly"],
    ["FREQ=WEEKLY", "2026-03-17", "weekly"],
    ["FREQ=WEEKLY;BYDAY=WE", "2026-03-17", "custom"],
    ["FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "2026-03-17", "weekdays"],
    ["FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYMONTH=3", "2026-03-17", "custom"],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "2026-03-16", "custom"],
    ["FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;WKST=SU", "2026-03-16", "weekly"],
    ["FREQ=MONTHLY;BYMONTHDAY=31;COUNT=5", "2026-03-31", "monthly"],
    ["FREQ=MONTHLY;BYMONTHDAY=30", "2026-03-31", "custom"],
    ["FREQ=MONTHLY;BYDAY=1MO", "2026-03-02", "custom"],
    ["FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5;UNTIL=20300101T000000Z", "2026-03-05", "yearly"],
    ["FREQ=YEARLY;BYMONTH=4", "2026-03-05", "custom"],
    ["FREQ=HOURLY", "2026-03-05", "custom"],
    ["FREQ=DAILY;BYSETPOS=1", "2026-03-05", "custom"],
    ["BYDAY=MO", "2026-03-16", "custom"],
  ])("%j from %s is %s", (rule, start, preset) => expect(presetOfRule(rule, start)).toBe(preset));
});

describe("ruleEnding", () => {
  it.each([
    [null, ""],
    ["FREQ=DAILY", ""],
    ["FREQ=DAILY;COUNT=5", "COUNT=5"],
    ["FREQ=DAILY;COUNT=5;UNTIL=20261231", "UNTIL=20261231"],
  ])("%j has ending %j", (rule, ending) => expect(ruleEnding(rule)).toBe(ending));
});

describe("presetLabels", () => {
  it("names the start date's weekday, day and month", () => {
    expect(presetLabels("2026-03-17", "en-US")).toEqual({
      none: "Does not repeat",
      daily: "Every day",
      weekdays: "Every weekday (Monday to Friday)",
      weekly: "Every week on Tuesday",
      monthly: "Every month on day 17",
      yearly: "Every year on March 17",
      custom: "Custom rule…",
    });
  });
});

describe("endingText and ruleText", () => {
  it.each([
    ["UNTIL=20261231T235959Z", "Ends Dec 31, 2026"],
    ["UNTIL=20261231", "Ends Dec 31, 2026"],
    ["UNTIL=2026123", null],
    // Eight digits that are no date give no text rather than a broken one.
    ["UNTIL=20261399", null],
    ["COUNT=5", "Ends after 5 times"],
    ["COUNT=five", null],
    ["", null],
  ])("ending %j reads %j", (ending, text) => expect(endingText(ending, "en-US")).toBe(text));

  it.each([
    ["FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "Every weekday"],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR", "Every 2 weeks on Monday, Tuesday, Wednesday, Thursday, Friday"],
    ["FREQ=DAILY", "Every day"],
    ["FREQ=DAILY;INTERVAL=0", "Every day"],
    ["FREQ=DAILY;INTERVAL=x", "Every day"],
    ["FREQ=MONTHLY;INTERVAL=3", "Every 3 months"],
    ["FREQ=MONTHLY;BYDAY=1MO,-1FR", "Every month on the first Monday, the last Friday"],
    ["FREQ=MONTHLY;BYDAY=-1FR", "Every month on the last Friday"],
    ["FREQ=MONTHLY;BYDAY=2TU", "Every month on the second Tuesday"],
    ["FREQ=YEARLY;BYDAY=+20MO,-3SU", "Every year on the 20th Monday, the 3rd to last Sunday"],
    ["FREQ=MONTHLY;BYDAY=0MO", "Every month on 0MO"],
    ["FREQ=WEEKLY;BYDAY=MO,XX", "Every week on Monday, XX"],
    ["FREQ=YEARLY;UNTIL=20301231T000000Z", "Every year until Dec 31, 2030"],
    ["FREQ=YEARLY;UNTIL=soon;COUNT=4", "Every year, 4 times"],
    ["FREQ=WEEKLY;BYDAY=TU;COUNT=10", "Every week on Tuesday, 10 times"],
    ["FREQ=HOURLY", "Repeats"],
    ["", "Repeats"],
  ])("%j reads %j", (rule, text) => expect(ruleText(rule, "en-US")).toBe(text));
});
