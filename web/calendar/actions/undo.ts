import { errorMessage } from "../../design/messages";
import { toast, type ToastAction, type ToastContent } from "../../design/toast";
import { actionTexts } from "./texts";
import { useUndoStack, type UndoEntry } from "./stores";

/** Why an undo cannot run, in words for the user. */
export class UndoFailure extends Error {}

function reason(error: unknown): string {
  return error instanceof UndoFailure ? error.message : errorMessage(error);
}

async function runEntry(entry: UndoEntry, success: ToastContent): Promise<void> {
  try {
    await entry.run();
  } catch (error) {
    toast({ tone: "danger", title: actionTexts.couldNotUndo, description: reason(error) });
    return;
  }
  toast({ ...success, tone: "success" });
}

/** Puts an undo entry on the stack and gives the toast's "Undo" action for it; each entry runs at most once. */
export function pushUndo(label: string, run: () => Promise<unknown>, done?: ToastContent): ToastAction {
  const entry: UndoEntry = done ? { label, run, done } : { label, run };
  useUndoStack.getState().push(entry);
  return {
    label: actionTexts.undo,
    onAction: () => {
      if (!useUndoStack.getState().take(entry)) {
        toast({ title: actionTexts.nothingToUndo });
        return;
      }
      void runEntry(entry, done ?? { title: actionTexts.undone });
    },
  };
}

/** Undoes the newest change on the stack. */
export async function undoLast(): Promise<void> {
  const entry = useUndoStack.getState().pop();
  if (!entry) {
    toast({ title: actionTexts.nothingToUndo });
    return;
  }
  await runEntry(entry, { title: entry.done?.title ?? actionTexts.undone, description: entry.done?.description ?? entry.label });
}
