import type { AuditEvent, WriteResult } from "@pellory/contract";
import { uuidv7 } from "@pellory/contract";
import { actionTexts } from "./texts";
import { UndoFailure } from "./undo";

/** What undoing a command needs of the service, bound to the principal the command was sent for. */
export interface UndoPort {
  principalId: string;
  withdrawProposal: (proposalId: string) => Promise<unknown>;
  /** The event's latest audit entries, never from a cache. */
  latestAudit: (eventId: string) => Promise<readonly Pick<AuditEvent, "id" | "commandId">[]>;
  undo: (auditEventId: string, clientRequestId: string) => Promise<unknown>;
}

/** Takes back what a write command did: withdraws a proposal, else undoes the audit entry the command left. */
export async function undoCommand(port: UndoPort, result: WriteResult, eventId: string | null): Promise<void> {
  if (result.kind === "proposal") {
    await port.withdrawProposal(result.id);
    return;
  }
  const target = result.kind === "applied" ? result.eventId : eventId;
  if (!target) throw new UndoFailure(actionTexts.notSynced);
  const entries = await port.latestAudit(target);
  const entry = result.id === null ? undefined : entries.find((e) => e.commandId === result.id);
  if (!entry) throw new UndoFailure(actionTexts.tooOld);
  await port.undo(entry.id, uuidv7());
}
