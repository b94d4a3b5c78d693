import type { EventView } from "@pellory/contract";
import { toast } from "../../design/toast";
import { useConflicts } from "./stores";
import { actionTexts, eventDisplayTitle } from "./texts";

/**
 * Records that the service holds a newer version of the occurrence than the change was made on:
 * "Keep mine" retries the change over it, "Take theirs" drops the change and reloads the events.
 */
export function reportConflict(view: EventView, keepMine: () => Promise<boolean>, withToast: boolean, refresh: () => unknown): void {
  const title = eventDisplayTitle(view);
  useConflicts.getState().report({
    instanceId: view.instanceId,
    title,
    keepMine: () => {
      useConflicts.getState().clear(view.instanceId);
      return keepMine();
    },
    takeTheirs: () => {
      useConflicts.getState().clear(view.instanceId);
      void refresh();
    },
  });
  if (withToast) toast({ tone: "danger", title: actionTexts.changedOnServer(title), description: actionTexts.keepOrTake });
}
