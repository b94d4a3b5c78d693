// The calendar's grid views: day, three days, week, month and agenda, the surface that
// renders them, their items, the route page that loads the shown period and the rail's month.
export { CalendarSurface, CalendarGrid, keyboardHint, readOnlyKeyboardHint, type CalendarSurfaceProps, type CreateRange } from "./CalendarSurface";
export { CalendarView, CalendarRouteView, routeViewOf, type CalendarViewProps, type CalendarScope } from "./CalendarView";
export { toGridItem, gridCapabilities, isRecurringEvent, stripWebPrefixes, type GridEvent, type GridCapabilities, type GridStatus, type GridVisibility } from "./gridEvent";
export { useGrid, useGridClock, type GridContextValue, type ItemColour, type ItemPlacement } from "./context";
export { JoinButton, joinPhase, joinLabel, type JoinPhase } from "./JoinButton";
export { buildTimeAxis, toAxisMinute, fromAxisMinute, type TimeAxis } from "./axis";
export { buildPane, PaneCache, allDayRowHeight, type PaneModel } from "./timeGridModel";
export { agendaRows, type AgendaRow } from "./agendaModel";
export { MiniMonth, type MiniMonthProps } from "./MiniMonth";
export { MonthPanel, type MonthPanelProps } from "./MonthPanel";
