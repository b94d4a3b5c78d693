// Quick add: one typed line read as a new event, and the input that previews and creates it.
export { parseQuickAdd, type QuickAddParse, type QuickAddOptions } from "./parse";
export { extractCalendarHint, resolveCalendarWord, type CalendarHint, type HintCalendar } from "./calendarHint";
export { calendarAliases } from "./aliases";
export { quickAddReferenceDate } from "./reference";
export { pickBestDateMatch, dateMatchScore } from "./bestMatch";
export { cleanQuickAddTitle } from "./title";
export { quickAddEventInput } from "./eventInput";
export { focusQuickAdd, quickAddInputId, quickAddPreviewId } from "./focus";
export { QuickAddInput, type QuickAddInputProps, type QuickAddShell, type QuickAddVariant } from "./QuickAddInput";
export { quickAddTexts } from "./texts";
