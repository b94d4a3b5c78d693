export { readStorage, writeStorage, readStorageJson } from "./storage";
export { displayNameFrom, trimmedOrNull } from "./names";
export { safeInAppPath, stripHash } from "./paths";
export { formatRelativeTime, formatEventRange, formatCompactRange, isSameLocalDate, type EventTime } from "./relative";
export { formatDay, formatTime, formatTimeRange, eventSpanText, normalizeSpaces } from "./dates";
