import type { EventView } from "@pellory/contract";

/** What an event is called in the texts of its actions: "Busy" for busy events, "(No title)" for an empty title. */
export function eventDisplayTitle(view: EventView): string {
  if (view.redaction === "busy") return "Busy";
  return view.title === "" ? "(No title)" : view.title;
}

export function quoted(title: string): string {
  return `"${title}"`;
}

export type MoveKind = "move" | "resize";

export const undoLabels = {
  create: (draftTitle: string) => `Create ${quoted(draftTitle)}`,
  edit: (title: string) => `Edit ${quoted(title)}`,
  move: (title: string, kind: MoveKind) => `${kind === "move" ? "Move" : "Resize"} ${quoted(title)}`,
  delete: (title: string) => `Delete ${quoted(title)}`,
};

export const failureTitles = {
  create: "Couldn't create the event",
  save: "Couldn't save",
  move: (title: string, kind: MoveKind) => `${kind === "move" ? "Couldn't move" : "Couldn't resize"} ${quoted(title)}`,
  delete: (title: string) => `Couldn't delete ${quoted(title)}`,
};

export const actionTexts = {
  undo: "Undo",
  undone: "Undone",
  nothingToUndo: "Nothing to undo",
  couldNotUndo: "Couldn't undo",
  notSynced: "Nothing to undo yet: the change has not synced.",
  tooOld: "That change can no longer be undone.",
  changedOnServer: (title: string) => `${quoted(title)} changed on the server`,
  keepOrTake: "Open it to keep your change or take theirs.",
  deleteConflict: "It changed on the server. Reopen it and try again.",
  proposalOnly: "Proposals are approved or declined by the calendar owner.",
  created: "Event created",
  saved: "Saved",
  moved: "Moved",
  resized: "Resized",
  deleted: "Deleted",
};
