import { useState } from "react";
import type { AuditEvent } from "@pellory/contract";
import { uuidv7 } from "@pellory/contract";
import { useTRPCClient } from "../../data/api";
import { useQueryClient } from "@tanstack/react-query";
import { invalidateAfterProposal, invalidateAfterUndo } from "../../data/api/invalidation";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast/toast";
import { undoResultToast } from "./undo";

/** Undo of a log entry through the write undo; resolves to whether it went through. */
export function useAuditUndo(principalId: string, ownerName: string | null) {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  const [busyId, setBusyId] = useState<string | null>(null);
  const run = async (entry: Pick<AuditEvent, "id" | "action">): Promise<boolean> => {
    setBusyId(entry.id);
    try {
      const result = await client.write.undo.mutate({ principalId, auditEventId: entry.id, clientRequestId: uuidv7() } as never);
      const { toast: content, through } = undoResultToast(entry.action, result, ownerName);
      if (result.kind === "proposal") void invalidateAfterProposal(queryClient, principalId);
      toast(content);
      return through;
    } catch (e) {
      toast({ tone: "danger", title: "Couldn't undo", description: errorMessage(e) });
      return false;
    } finally {
      setBusyId(null);
      void invalidateAfterUndo(queryClient, principalId);
    }
  };
  return { run, busyId };
}
