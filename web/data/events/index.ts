// Events of a range of days as cached week slices, and the optimistic writes that
// change those slices at once and put them right when the service answers.
export { zonedMidnight, sliceRange } from "./midnight";
export { weekKeyOf, weekKeysForRange, type DayRange, type WeekStart } from "./weeks";
export {
  weekQueryOptions, cachedSlices, overlapsSlice, sortSliceEvents, eventTimeToInstant,
  type SliceMeta, type CachedSlice, type SliceUpdate,
} from "./slices";
export { hasRunningWrites, writesSettled } from "./pending";
export { useEventRange, combineSlices, prefetchNeighbours, type EventRange, type EventRangeArgs, type SliceState } from "./useEventRange";
export {
  draftView, insertDraft, moveOccurrence, findTarget, inScope, patchFields, patchedTimes, patchInScope, removeInScope,
  type TargetedChange,
} from "./patches";
export {
  createEventOptions, moveEventOptions, resizeEventOptions, updateEventOptions, deleteEventOptions, undoOptions,
  type CreateEventVariables, type MoveEventVariables, type UpdateEventVariables, type DeleteEventVariables, type UndoVariables,
  type WriteResultOut, type WriteKind, type WriteContext,
} from "./writes";
export { useCreateEvent, useMoveEvent, useResizeEvent, useUpdateEvent, useDeleteEvent, useUndoMutation } from "./hooks";
export { boundWeekSlices, idleWeekSliceLimit } from "./weekCap";
