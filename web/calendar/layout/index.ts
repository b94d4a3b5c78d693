// The calendar's layout engine: pure, synchronous placement of events in the
// time grid, the all-day row and the month grid, and the arithmetic of edits.
export type * from "./types";
export { normalizeLayoutOptions, layoutOptionsKey } from "./options";
export { parseInstantMs, formatInstantMs } from "./instants";
export { addDays, daysBetween, compareDates, toEpochDay, fromEpochDay } from "./dates";
export { weekRange, monthRange, datesOf, type WeekStart } from "./ranges";
export { dayBounds, wallToElapsedMinute, hourMarks } from "./days";
export { dayGrid, placeSpan, splitTimed } from "./grid";
export { layoutWeek, visibleWindow } from "./week";
export { layoutAllDay } from "./allDay";
export { layoutMonth } from "./month";
export {
  snapTo,
  moveBy,
  resizeBy,
  toAllDay,
  toTimed,
  rangeFromMinutes,
  createRange,
  type SnapMode,
  type Shift,
  type TimedPlacement,
  type CreateDrag,
} from "./edit";
