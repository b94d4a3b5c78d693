// The calendar's vocabulary of time and place: wall times, dates and instants
// in the user's zone, today, zones, views and periods, and the calendar
// location in the address.
export type { DateRange } from "./range";
export { parseWallTime, formatWallTime, type WallTime } from "./wallTime";
export {
  toIsoMillis,
  zonedInstant,
  instantParts,
  todayIn,
  addMinutes,
  isYearMonth,
  defaultStart,
  type InstantParts,
  type Now,
} from "./instants";
export {
  formatTimeRange,
  formatTime,
  formatDay,
  formatLongDay,
  formatMonth,
  eventSpanText,
  normalizeSpaces,
  type SpanInput,
} from "./format";
export {
  timeZoneList,
  displayZone,
  utcZoneAliases,
  isUtcAlias,
  browserTimeZone,
  zonePromptChoice,
  isFreshUtcAccount,
  zoneCity,
  zoneDisplayName,
  zoneLabel,
  type ZoneChoice,
  type ZoneUser,
} from "./zones";
export { utcKeptKey, readUtcKept, writeUtcKept } from "./utcKept";
export {
  viewIds,
  viewInfo,
  isViewId,
  rangeFor,
  stepDays,
  stepRange,
  anchorMonth,
  isTimeGridView,
  periodRange,
  stepPeriod,
  switchView,
  periodTitle,
  rangeTitle,
  type ViewId,
  type GridViewId,
  type ViewInfo,
  type CalendarLocation,
  type WeekStart,
} from "./views";
export {
  parseCalendarLocation,
  calendarPath,
  calendarTarget,
  calendarHref,
  carriedSearchKeys,
  type CalendarTarget,
  type SearchInput,
} from "./location";
export { useToday } from "./useToday";
export { useLastLocation } from "./lastLocation";
export {
  useCalendarLocation,
  useNavigateCalendar,
  useSearchPatch,
  type CalendarLocationState,
  type NavigateCalendar,
  type NavigateCalendarOptions,
  type SearchPatch,
} from "./navigation";
export { useUpdateProfile, useAdoptBrowserZone } from "./profile";
export { UtcPrompt, type UtcPromptProps } from "./UtcPrompt";
