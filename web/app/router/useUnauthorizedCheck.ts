import { useEffect } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { httpStatusOf, useTRPC } from "../../data/api";

/**
 * A session restored from the saved cache can be long gone at the service. The first request
 * the service turns away with 401 asks for `auth.me` again, so the session becomes signed out
 * and the gate sends the visit to sign-in instead of showing a connection error.
 */
export function useUnauthorizedCheck(): void {
  const queryClient = useQueryClient();
  const trpc = useTRPC();
  useEffect(() => {
    const meKey = trpc.auth.me.queryKey();
    const cache = queryClient.getQueryCache();
    return cache.subscribe((event) => {
      if (event.type !== "updated" || event.action.type !== "error") return;
      if (httpStatusOf(event.action.error) !== 401) return;
      if (JSON.stringify(event.query.queryKey) === JSON.stringify(meKey)) return;
      void queryClient.invalidateQueries({ queryKey: meKey, exact: true });
    });
  }, [queryClient, trpc]);
}

/** True for a failure that only means the session has ended. */
export function isUnauthorized(error: unknown): boolean {
  return httpStatusOf(error) === 401;
}
