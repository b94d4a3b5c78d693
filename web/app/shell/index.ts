// The app shell of a signed-in page: its context, layout, header and rail.
export { useShell, useShellPlace, type ShellContextValue, type ShellPlace, type ShellState } from "./context";
export { ShellLayout, type ShellLayoutProps } from "./ShellLayout";
export { DesktopLayout } from "./DesktopLayout";
export { writableCalendars, pickDefaultCalendar, connectionStatusMarks, providerLongNames, providerMark } from "./calendars";
export { ProviderBadge, type ProviderBadgeProps } from "./ProviderBadge";
export { claimOverlay, useOverlayClaim, useOverlayClaims, useOverlayClaimed } from "./overlayClaims";
export { useOnline } from "./useOnline";
export { QuickAddWindow } from "./QuickAddWindow";
export { windowDragAttribute } from "./windowDrag";
