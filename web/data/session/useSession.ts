import { useEffect } from "react";
import { useQuery } from "@tanstack/react-query";
import { useRouterState } from "@tanstack/react-router";
import type { inferRouterOutputs } from "@trpc/server";
import { httpStatusOf, useTRPC, type AppRouter } from "../api";
import { useAppServices } from "../services/context";

export type Me = inferRouterOutputs<AppRouter>["auth"]["me"];
export type Principal = Me["principals"][number];

export type SessionState =
  | { status: "loading" }
  | { status: "signedIn"; me: Me }
  | { status: "signedOut" }
  | { status: "error"; error: unknown; retry: () => void };

export const meStaleTimeMs = 300_000;

/** Only failures without a response status (the network) are tried again, twice at most. */
export function shouldRetryMe(failureCount: number, error: unknown): boolean {
  return httpStatusOf(error) === null && failureCount < 2;
}

export function useMe() {
  const trpc = useTRPC();
  return useQuery(trpc.auth.me.queryOptions(undefined, { staleTime: meStaleTimeMs, retry: shouldRetryMe }));
}

/** The session state of an `auth.me` query result; a 401 means signed out even with older data. */
export function sessionStateOf(result: { data: Me | undefined; error: unknown; refetch: () => unknown }): SessionState {
  if (result.error && httpStatusOf(result.error) === 401) return { status: "signedOut" };
  if (result.data) return { status: "signedIn", me: result.data };
  if (result.error) return { status: "error", error: result.error, retry: () => void result.refetch() };
  return { status: "loading" };
}

export function useSession(): SessionState {
  const me = useMe();
  const { queryClient, persister } = useAppServices();
  const userId = me.data?.user.id;
  // A restored cache belongs to the user who saved it; another user's answer drops it.
  useEffect(() => {
    const owner = persister?.restoredOwner() ?? null;
    if (userId && owner && owner !== userId) {
      queryClient.removeQueries({ predicate: (q) => !isMeKey(q.queryKey) });
    }
  }, [userId, persister, queryClient]);
  return sessionStateOf(me);
}

function isMeKey(key: readonly unknown[]): boolean {
  const head = key[0];
  return Array.isArray(head) && head.join(".") === "auth.me";
}

/** The principal whose calendars are shown: the search parameter `p`, else the user's own. */
export function currentPrincipalOf(me: Me, p: unknown): Principal {
  if (typeof p === "string") {
    const chosen = me.principals.find((principal) => principal.userId === p);
    if (chosen) return chosen;
  }
  const self = me.principals.find((principal) => principal.kind === "self");
  if (self) return self;
  return {
    userId: me.user.id,
    kind: "self",
    displayName: me.user.name || me.user.email,
    email: me.user.email,
    hue: 275,
    delegationId: null,
  } as Principal;
}

export function useCurrentPrincipal(me: Me): Principal {
  const p = useRouterState({ select: (state) => (state.location.search as Record<string, unknown>).p });
  return currentPrincipalOf(me, p);
}
