import type { DateRange } from "../time/range";

export type { DateRange };

/**
 * What the engine reads of an event. Timed events carry instants; all-day
 * events carry calendar dates with the end exclusive. The object itself is
 * handed through to the results untouched.
 */
export interface LayoutEvent {
  id: string;
  allDay: boolean;
  start: string;
  end: string;
}

export type OverlapMode = "columns" | "cascade";
export type Density = "compact" | "comfortable" | "touch";

export interface LayoutOptions {
  timeZone: string;
  slotMinutes: number;
  dayStartMinute?: number;
  dayEndMinute?: number;
  overlap?: OverlapMode;
  minPillMinutes?: number;
  density?: Density;
  hourHeightPx?: number;
  cascadeMaxColumns?: number;
  cascadeStep?: number;
  allDayRowMinMinutes?: number;
}

export interface ResolvedLayoutOptions {
  timeZone: string;
  dayStartMinute: number;
  dayEndMinute: number;
  slotMinutes: number;
  overlap: OverlapMode;
  minPillMinutes: number;
  density: Density;
  hourHeightPx: number;
  cascadeMaxColumns: number;
  cascadeStep: number;
  allDayRowMinMinutes: number;
}

export interface DayBounds {
  date: string;
  timeZone: string;
  start: string;
  end: string;
  startEpochMs: number;
  endEpochMs: number;
  lengthMinutes: number;
}

export interface HourMark {
  minute: number;
  hour: number;
  repeated: boolean;
}

export interface DayGrid {
  range: DateRange;
  timeZone: string;
  dates: string[];
  /** Start of each day, then the end of the last day: days + 1 boundaries. */
  startsMs: number[];
  lengthsMinutes: number[];
  firstEpochDay: number;
}

export interface SpanPlacement {
  startDayIndex: number;
  spanDays: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
  timed: boolean;
}

export interface DaySegment<E extends LayoutEvent = LayoutEvent> {
  event: E;
  date: string;
  startMinute: number;
  endMinute: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

export interface PositionedEvent<E extends LayoutEvent = LayoutEvent> {
  key: string;
  event: E;
  dayIndex: number;
  date: string;
  startMinute: number;
  endMinute: number;
  topMinutes: number;
  heightMinutes: number;
  topPx: number;
  heightPx: number;
  clusterIndex: number;
  column: number;
  columnCount: number;
  leftFraction: number;
  widthFraction: number;
  cascadeOffset: number;
  clippedTop: boolean;
  clippedBottom: boolean;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

export interface DayWindow {
  startMinute: number;
  endMinute: number;
}

export interface DayLayout<E extends LayoutEvent = LayoutEvent> {
  date: string;
  dayIndex: number;
  dayLengthMinutes: number;
  window: DayWindow;
  heightPx: number;
  hourMarks: readonly HourMark[];
  events: PositionedEvent<E>[];
  hiddenBeforeWindow: number;
  hiddenAfterWindow: number;
}

export interface AllDayPlacement<E extends LayoutEvent = LayoutEvent> {
  key: string;
  event: E;
  row: number;
  startDayIndex: number;
  spanDays: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

export interface AllDayLayout<E extends LayoutEvent = LayoutEvent> {
  placements: AllDayPlacement<E>[];
  rowCount: number;
}

export interface WeekLayout<E extends LayoutEvent = LayoutEvent> {
  range: DateRange;
  options: ResolvedLayoutOptions;
  days: DayLayout<E>[];
  allDay: AllDayLayout<E>;
}

export interface MonthChip<E extends LayoutEvent = LayoutEvent> {
  key: string;
  event: E;
  weekIndex: number;
  row: number;
  startDayIndex: number;
  spanDays: number;
  timed: boolean;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

export interface MonthDay {
  date: string;
  dayIndex: number;
  chipCount: number;
  moreCount: number;
}

export interface MonthWeek<E extends LayoutEvent = LayoutEvent> {
  weekIndex: number;
  startDayIndex: number;
  days: MonthDay[];
  chips: MonthChip<E>[];
  rowCount: number;
}

export interface MonthLayout<E extends LayoutEvent = LayoutEvent> {
  range: DateRange;
  weeks: MonthWeek<E>[];
}

export interface MonthLayoutOptions {
  timeZone: string;
  maxChipsPerDay?: number;
}

/** The new times an edit gives an event. */
export interface EventTimes {
  start: string;
  end: string;
  allDay: boolean;
}
