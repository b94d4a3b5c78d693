import { useCallback } from "react";
import { useAppServices } from "../services/context";
import type { AppServices } from "../services/createServices";
import { isShell } from "../../host/hostKind";
import { loadPlatform } from "../../host/platform";
import { readSessionToken } from "./token";
import { erasePersistedCache } from "../cache/erase";
import { sessionSecretKey } from "./keys";

type Cleanup = () => void;
const cleanups = new Set<Cleanup>();

/** Page state that must not outlive a session (the undo stack, an open composer) registers here. */
export function onSignOutCleanup(cleanup: Cleanup): () => void {
  cleanups.add(cleanup);
  return () => cleanups.delete(cleanup);
}

/**
 * Ends the session at the service (with the bearer token in the shell, so the service forgets
 * it too), then forgets it here. A failing step never stops the next one.
 */
export async function signOut(services: Pick<AppServices, "authClient" | "queryClient" | "persister">): Promise<void> {
  const inShell = isShell();
  const token = inShell ? await readSessionToken() : null;
  try {
    const auth = await services.authClient();
    await auth.signOut(token ? { fetchOptions: { headers: { authorization: `Bearer ${token}` } } } : undefined);
  } catch {
    // The local session still goes.
  }
  if (inShell) {
    try {
      await (await loadPlatform()).secrets.delete(sessionSecretKey);
    } catch {
      // Nothing more can be done here; the next request goes without a token anyway.
    }
  }
  services.queryClient.clear();
  for (const cleanup of [...cleanups]) {
    try {
      cleanup();
    } catch {
      // One cleanup failing does not keep the others from running.
    }
  }
  try {
    await erasePersistedCache(services.queryClient, services.persister);
  } catch {
    // An entry that could not be removed is ownerless after the next save and never restored.
  }
}

export function useSignOut(): () => Promise<void> {
  const services = useAppServices();
  return useCallback(() => signOut(services), [services]);
}
