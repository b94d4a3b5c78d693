import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useRouter, useSearch } from "@tanstack/react-router";
import type { Connection } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { invalidateConnections } from "../../../data/api/invalidation";
import { providerNames } from "../../../design/messages/texts";
import { toast } from "../../../design/toast/toast";
import { isConnectProvider } from "../../onboarding/connectStart";
import { takeConnectConfirmed, connectStateMaxAgeMs } from "../../onboarding/connectStates";
import { takeContinueOnboarding, type ContinueOnboarding } from "../../onboarding/continueRecord";
import { pickNewConnection } from "../../onboarding/choices";
import { connectErrorText } from "./texts";

export const connectionsPath = "/settings/connections";

export interface SignInNoticeState {
  name: string;
  returnTo: string;
}

interface ReturnSearch {
  connected?: string;
  error?: string;
  provider?: string;
}

/**
 * In a browser a success is believed only when the list holds a live connection of that provider
 * that is new since the connect started, or was renewed in the last ten minutes.
 */
export function browserConfirms(connections: readonly Connection[], provider: string | null, record: ContinueOnboarding | null, now: number): boolean {
  const known = record?.knownConnectionIds ? new Set(record.knownConnectionIds) : null;
  return connections.some((c) => {
    if (c.status === "disconnected" || (provider !== null && c.provider !== provider)) return false;
    if (known && !known.has(c.id)) return true;
    const updated = Date.parse(c.updatedAt);
    return updated <= now + 60_000 && now - updated < connectStateMaxAgeMs;
  });
}

/**
 * The onboarding record a return uses up. In the shell a success whose nonce this window did not
 * send is not the return of its connect, so it leaves the record for the one that is.
 */
export function takeReturnRecord(inApp: boolean, success: boolean, confirmedByShell: boolean): ContinueOnboarding | null {
  if (inApp && success && !confirmedByShell) return null;
  return takeContinueOnboarding();
}

/** Reports a finished provider connection once per outcome, and continues the onboarding when it started there. */
export function useConnectionReturn(inApp: boolean): [SignInNoticeState | null, (notice: SignInNoticeState | null) => void] {
  const search = useSearch({ strict: false }) as ReturnSearch;
  const router = useRouter();
  const queryClient = useQueryClient();
  const trpc = useTRPC();
  const [notice, setNotice] = useState<SignInNoticeState | null>(null);
  const handled = useRef<string | null>(null);
  const { connected, error, provider } = search;

  useEffect(() => {
    // Once the outcome has left the address, the same outcome arriving again is a new return.
    if (connected === undefined && error === undefined) {
      handled.current = null;
      return;
    }
    const key = JSON.stringify([connected ?? null, error ?? null, provider ?? null]);
    // Strict mode runs effects twice; the record must be taken once.
    if (handled.current === key) return;
    handled.current = key;

    const named = connected ?? provider ?? null;
    const known = isConnectProvider(named) ? named : null;
    const name = known ? providerNames[known] : "The account";
    const confirmedByShell = inApp && error === undefined ? takeConnectConfirmed(known) : false;
    const record = takeReturnRecord(inApp, error === undefined, confirmedByShell);
    const replace = (href: string) => void router.navigate({ href, replace: true });

    if (error !== undefined) {
      if (error === "signin_required" && inApp) {
        setNotice({ name, returnTo: record ? "/onboarding?step=connect" : connectionsPath });
        replace(connectionsPath);
        return;
      }
      toast({ title: `${name} wasn't connected`, description: connectErrorText(error), tone: "danger" });
      replace(record ? "/onboarding?step=connect" : connectionsPath);
      return;
    }

    replace(connectionsPath);
    void (async () => {
      let list: Connection[];
      try {
        await invalidateConnections(queryClient);
        list = (await queryClient.fetchQuery(trpc.connections.list.queryOptions())) as Connection[];
      } catch {
        return;
      }
      const confirmed = inApp ? confirmedByShell : browserConfirms(list, known, record, Date.now());
      if (!confirmed) return;
      toast({ title: `${name} connected`, description: "Its calendars are syncing now.", tone: "success" });
      if (!record) return;
      const picked = pickNewConnection(list, known, record);
      const here = router.state.location;
      if (here.pathname !== connectionsPath || here.searchStr !== "") return;
      const query = new URLSearchParams({ step: "calendars" });
      if (picked) query.set("connection", picked);
      replace(`/onboarding?${query.toString()}`);
    })();
  }, [connected, error, provider, inApp, router, queryClient, trpc]);

  return [notice, setNotice];
}
