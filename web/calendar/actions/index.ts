// Every change of an event: scope question, write, toast, undo and conflict.
export { EventActionsProvider, useEventActions, type EventActions, type EventActionsProviderProps, type UpdateOutcome } from "./EventActionsProvider";
export { RecurrenceScopeDialog, scopeLabels } from "./RecurrenceScopeDialog";
export { useScopePrompt, useConflicts, useUndoStack, requestScope, undoStackLimit, type ScopeRequest, type ScopeAction, type ConflictEntry, type UndoEntry } from "./stores";
export { chooseScope, scopeChoice, allowedScopes, allScopes } from "./scope";
export { pushUndo, undoLast, UndoFailure } from "./undo";
export { undoCommand, type UndoPort } from "./undoCommand";
export { reportConflict } from "./conflicts";
export { eventDisplayTitle, type MoveKind } from "./texts";
export { eventTimes, cachedEventView, cachedEtag, type EventRange } from "./eventTimes";
