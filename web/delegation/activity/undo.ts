// Which log entries offer undo, how the offer reads, and what each result of it says.
import type { AuditEvent, WriteResult } from "@pellory/contract";
import type { ToastContent } from "../../design/toast/toast";

export const restoreAsCopyLabel = "Restore as a copy";
const undoable = new Set(["event.update", "event.move", "event.delete"]);

export interface UndoOffer { label: string; explanation: string | null }
type Plain = Record<string, unknown>;
const plain = (v: unknown): Plain | null => (v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Plain) : null);

/** The ids of entries that a later entry undid. */
export function undoneIds(entries: readonly { undoOfAuditEventId: string | null }[]): Set<string> {
  const ids = new Set<string>();
  for (const e of entries) if (e.undoOfAuditEventId) ids.add(e.undoOfAuditEventId);
  return ids;
}

function deletionExplanation(before: Plain | null, userEmail: string | null): string {
  const copy = before?.kind === "exception" && typeof before.masterId === "string"
    ? "Calendars can’t undelete, so this adds a new copy of the occurrence, outside its series."
    : "Calendars can’t undelete, so this adds a new copy of the event.";
  const guests = before?.attendees;
  if (!Array.isArray(guests)) return `${copy} If it had guests, they get a new invitation.`;
  const organizer = plain(before?.organizer);
  const others = guests.some((g) => {
    const o = plain(g);
    if (!o || o.isOrganizer === true || o.isSelf === true) return false;
    const email = typeof o.email === "string" ? o.email.toLowerCase() : "";
    return email !== (typeof organizer?.email === "string" ? organizer.email.toLowerCase() : "") && email !== (userEmail ?? "").toLowerCase();
  });
  return others ? `${copy} Its guests get a new invitation.` : copy;
}

export function undoOffer(entry: Pick<AuditEvent, "id" | "action" | "actorId" | "before">,
  viewer: { isOwner: boolean; userId: string; email?: string | null }, undone: ReadonlySet<string>): UndoOffer | null {
  if (!undoable.has(entry.action) || undone.has(entry.id)) return null;
  if (!viewer.isOwner && entry.actorId !== viewer.userId) return null;
  if (entry.action === "event.delete") return { label: restoreAsCopyLabel, explanation: deletionExplanation(plain(entry.before), viewer.email ?? null) };
  return { label: "Undo", explanation: null };
}

export function undoDoneLabel(action: string): string {
  return action === "event.delete" ? "Restored as a copy" : "Undone";
}

/** The toast for each result of an undo, and whether it went through. */
export function undoResultToast(action: string, result: WriteResult, ownerName: string | null): { toast: ToastContent; through: boolean } {
  const done = undoDoneLabel(action);
  switch (result.kind) {
    case "applied": return { toast: { tone: "success", title: done }, through: true };
    case "queued": return { toast: { tone: "success", title: `${done} · waiting to sync` }, through: true };
    case "proposal": return {
      toast: {
        tone: "success", title: `Sent to ${ownerName ?? "the owner"} for approval`,
        description: action === "event.delete" ? "Restoring it needs their approval too." : "Undoing needs their approval too.",
      },
      through: true,
    };
    default: return { toast: { tone: "danger", title: "Couldn't undo", description: "The event changed since. Reopen it and try again." }, through: false };
  }
}
