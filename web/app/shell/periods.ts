import type { ViewId } from "../../calendar/time";

/** What one step of the Previous and Next buttons moves by, in each view. */
export const periodNouns: Readonly<Record<ViewId, string>> = Object.freeze({
  day: "day",
  "3day": "three days",
  week: "week",
  month: "month",
  agenda: "agenda page",
});
