import { useEffect } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useNavigate, useRouter, useRouterState } from "@tanstack/react-router";
import type { DelegationList, Me } from "@pellory/contract";
import { eventsKeyPrefix } from "../../data/api/keys";
import { useTRPC } from "../../data/api/binding";
import { useMe } from "../../data/session/useSession";
import { toast } from "../../design/toast";
import { lostPrincipalNotice } from "./lostNotice";

/** The address without `p`, `e` and `set`: the user's own calendars at the same place. */
export function withoutPrincipal(pathname: string, searchStr: string, hash: string): string {
  const params = new URLSearchParams(searchStr);
  for (const key of ["p", "e", "set"]) params.delete(key);
  const query = params.toString();
  return `${pathname}${query ? `?${query}` : ""}${hash ? `#${hash}` : ""}`;
}

/**
 * A `p` for somebody the user cannot see falls back to their own calendars with a toast. It runs
 * when `p`, the user or the user's principals change, so access ending while viewing is caught too.
 */
export function useLostPrincipalGuard(): void {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const me = useMe().data;
  const router = useRouter();
  const p = useRouterState({ select: (s) => (s.location.search as Record<string, unknown>).p });
  const userId = me?.user.id ?? null;
  const principalIds = me?.principals.map((x) => x.userId).join(",") ?? "";

  useEffect(() => {
    if (!userId || typeof p !== "string" || p === "") return;
    const ids = principalIds.split(",");
    if (p !== userId && ids.includes(p)) return;
    const location = router.latestLocation;
    const back = withoutPrincipal(location.pathname, location.searchStr, location.hash);
    if (p === userId) {
      void navigate({ href: back, replace: true });
      return;
    }
    let superseded = false;
    void (async () => {
      const fresh = await queryClient.fetchQuery({ ...trpc.auth.me.queryOptions(), staleTime: 0 }).catch((): Me | null => null);
      if (superseded || fresh?.principals.some((x) => x.userId === p && x.userId !== fresh.user.id)) return;
      const list = await queryClient.fetchQuery({ ...trpc.delegations.list.queryOptions(), staleTime: 0 }).catch((): DelegationList | null => null);
      if (superseded) return;
      toast(lostPrincipalNotice(p, list?.asDelegate ?? []));
      // Weeks of an owner who no longer shares them must not show again from the cache.
      queryClient.removeQueries({ queryKey: eventsKeyPrefix(p) });
      void navigate({ href: back, replace: true });
    })();
    return () => {
      superseded = true;
    };
    // The address parts are read when `p`, the user or the principals change, not on every move.
  }, [p, userId, principalIds]);
}
