import type { QueryClient } from "@tanstack/react-query";
import { eventsKeyPrefix, procedureKeyPrefix } from "./keys";

// Which cached data each kind of change marks stale. Marking stale refetches what is on screen.

function stale(queryClient: QueryClient, ...paths: string[]): Promise<unknown> {
  return Promise.all(paths.map((p) => queryClient.invalidateQueries({ queryKey: procedureKeyPrefix(p) })));
}

function slices(queryClient: QueryClient, principalId?: string): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: eventsKeyPrefix(principalId) });
}

/** After a write: the principal's slices; update and delete also every single-event query. */
export async function invalidateAfterWrite(queryClient: QueryClient, principalId: string, kind: "create" | "move" | "resize" | "update" | "delete") {
  await Promise.all([slices(queryClient, principalId), kind === "update" || kind === "delete" ? stale(queryClient, "events.get") : null]);
}

export async function invalidateAfterUndo(queryClient: QueryClient, principalId: string) {
  await Promise.all([slices(queryClient, principalId), stale(queryClient, "events.get", "audit")]);
}

/** After any delegation or grant mutation. */
export async function invalidateAfterDelegationChange(queryClient: QueryClient) {
  await stale(queryClient, "delegations", "grants", "audit", "auth.me", "calendars");
}

/** Leaving a delegation drops the owner's week slices at once, on top of the delegation set. */
export async function invalidateAfterLeave(queryClient: QueryClient, ownerId: string | null) {
  if (ownerId) queryClient.removeQueries({ queryKey: eventsKeyPrefix(ownerId) });
  await invalidateAfterDelegationChange(queryClient);
}

/**
 * After a proposal decision or withdrawal: the owner's slices (all slices when
 * there is no answer to name the owner), every single event, proposals,
 * notifications and the activity log.
 */
export async function invalidateAfterProposal(queryClient: QueryClient, ownerId: string | null) {
  await Promise.all([slices(queryClient, ownerId ?? undefined), stale(queryClient, "proposals", "events.get", "notifications", "audit")]);
}

export async function invalidateAfterDecideMany(queryClient: QueryClient) {
  await invalidateAfterProposal(queryClient, null);
}

/** After a connection's state changes (pause, resume, a finished connect). */
export async function invalidateConnections(queryClient: QueryClient) {
  await stale(queryClient, "connections", "calendars");
}

/** A disconnect also removes the account's events, and its calendars from every set. */
export async function invalidateAfterDisconnect(queryClient: QueryClient) {
  await Promise.all([stale(queryClient, "connections", "calendars", "sets", "events.get"), slices(queryClient)]);
}

export async function invalidateCalendars(queryClient: QueryClient) {
  await stale(queryClient, "calendars");
}

export async function invalidateSets(queryClient: QueryClient) {
  await stale(queryClient, "sets");
}
