import { useCallback, useMemo } from "react";
import type { DelegationView } from "@pellory/contract";
import { useLeaveDelegation, useResendInvite, useResumeDelegation, useRevokeDelegation, useSuspendDelegation } from "../../data/api/hooks";
import { errorMessage } from "../../design/messages";
import { toast, type ToastContent } from "../../design/toast";
import { delegateName } from "../people/people";

export interface DelegationActions {
  resend: (view: DelegationView) => Promise<boolean>;
  suspend: (view: DelegationView) => Promise<boolean>;
  resume: (view: DelegationView) => Promise<boolean>;
  revoke: (view: DelegationView) => Promise<boolean>;
  leave: (view: DelegationView) => Promise<boolean>;
}

/** The success toast and failure title of each action. */
export function actionTexts(action: keyof DelegationActions, view: DelegationView): { success: Omit<ToastContent, "action">; failure: string } {
  const delegate = delegateName(view);
  const owner = view.owner.displayName;
  const address = view.delegation.invitedEmail;
  switch (action) {
    case "resend": return { success: { title: `Invitation sent again to ${address}` }, failure: "Couldn't resend the invitation" };
    case "suspend": return { success: { title: `Suspended ${delegate}'s access` }, failure: `Couldn't suspend ${delegate}'s access` };
    case "resume": return { success: { title: `${delegate} has access again` }, failure: `Couldn't restore ${delegate}'s access` };
    case "revoke": return {
      success: { title: view.delegation.status === "invited" ? `Cancelled the invitation to ${address}` : `Revoked ${delegate}'s access` },
      failure: "Couldn't revoke access",
    };
    case "leave": return { success: { title: `You stopped helping ${owner}`, description: `${owner} has been told.` }, failure: `Couldn't stop helping ${owner}` };
  }
}

export function useDelegationActions(): DelegationActions {
  const resendM = useResendInvite();
  const suspendM = useSuspendDelegation();
  const resumeM = useResumeDelegation();
  const revokeM = useRevokeDelegation();
  const leaveM = useLeaveDelegation();

  const run = useCallback(async (action: keyof DelegationActions, view: DelegationView, call: () => Promise<unknown>, undo?: () => void) => {
    const texts = actionTexts(action, view);
    try {
      await call();
      toast({ ...texts.success, tone: "success", ...(undo ? { action: { label: "Undo", onAction: undo } } : {}) });
      return true;
    } catch (e) {
      toast({ title: texts.failure, description: errorMessage(e), tone: "danger" });
      return false;
    }
  }, []);

  return useMemo(() => {
    const id = (view: DelegationView) => ({ delegationId: view.delegation.id });
    const resume = (view: DelegationView) => run("resume", view, () => resumeM.mutateAsync(id(view)));
    return {
      resend: (view) => run("resend", view, () => resendM.mutateAsync(id(view))),
      suspend: (view) => run("suspend", view, () => suspendM.mutateAsync(id(view)), () => void resume(view)),
      resume,
      revoke: (view) => run("revoke", view, () => revokeM.mutateAsync(id(view))),
      leave: (view) => run("leave", view, () => leaveM.mutateAsync(id(view))),
    };
  }, [run, resendM, suspendM, resumeM, revokeM, leaveM]);
}
