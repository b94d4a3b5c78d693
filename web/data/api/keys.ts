import type { QueryKey } from "@tanstack/react-query";

/** One week slice: one principal's events of a week, for a calendar set (null: all calendars). */
export function weekEventsKey(principalId: string, setId: string | null, weekKey: string) {
  return ["events", principalId, setId, weekKey] as const;
}

/** Every week slice, or every slice of one principal. */
export function eventsKeyPrefix(principalId?: string) {
  return principalId === undefined ? (["events"] as const) : (["events", principalId] as const);
}

/**
 * The prefix of the binding's keys for a procedure or router path ("events.get",
 * "delegations"): its segments, as the binding puts them first in every key.
 */
export function procedureKeyPrefix(path: string): QueryKey {
  return [path.split(".")];
}

/** The procedure path of a binding key ("proposals.list"), or null for other keys. */
export function procedurePathOf(key: QueryKey): string | null {
  const head = key[0];
  return Array.isArray(head) && head.every((s) => typeof s === "string") ? head.join(".") : null;
}

export const mutationKeys = {
  write: {
    create: ["write", "create"], move: ["write", "move"], resize: ["write", "resize"], update: ["write", "update"],
    delete: ["write", "delete"], undo: ["write", "undo"],
  },
  delegations: {
    invite: ["delegations", "invite"], resendInvite: ["delegations", "resendInvite"], update: ["delegations", "update"],
    suspend: ["delegations", "suspend"], resume: ["delegations", "resume"], revoke: ["delegations", "revoke"],
    accept: ["delegations", "accept"], decline: ["delegations", "decline"], leave: ["delegations", "leave"],
  },
  grants: { upsertMany: ["grants", "upsertMany"] },
  proposals: { decide: ["proposals", "decide"], decideMany: ["proposals", "decideMany"], withdraw: ["proposals", "withdraw"] },
} as const;
