import { useCallback, useMemo } from "react";
import { useNavigate, useRouter, useRouterState } from "@tanstack/react-router";
import type { Me } from "@pellory/contract";
import { useLastLocation, useToday } from "../../calendar/time";
import { useMe } from "../../data/session/useSession";
import { isApplePlatform } from "../../design/shortcuts";
import { currentChoiceKey, principalChoices, switchTarget, type PrincipalChoice } from "./choices";

const noChoices: PrincipalChoice[] = [];

/** The choices of the signed-in user, rebuilt when `auth.me` changes. */
export function usePrincipalChoices(): PrincipalChoice[] {
  const me = useMe().data;
  return useMemo(() => (me ? principalChoices(me, isApplePlatform()) : noChoices), [me]);
}

export function useCurrentChoice(): string {
  const me = useMe().data;
  const pathname = useRouterState({ select: (s) => s.location.pathname });
  const p = useRouterState({ select: (s) => (s.location.search as Record<string, unknown>).p });
  return me ? currentChoiceKey(pathname, me, p) : "self";
}

function useSwitchWith(me: Me | undefined) {
  const navigate = useNavigate();
  // The address is read when switching, so the switcher is not drawn again with every address.
  const router = useRouter();
  const today = useToday(me?.user.timeZone ?? "UTC");
  const remembered = useLastLocation((s) => s.location);
  return useCallback(
    (key: string) => {
      const location = router.latestLocation;
      const href = switchTarget(key, {
        pathname: location.pathname, searchStr: location.searchStr, today,
        weekStartsOn: me?.user.weekStartsOn ?? 1, remembered,
      });
      void navigate({ href });
    },
    [navigate, router, today, me?.user.weekStartsOn, remembered],
  );
}

/** Switches whose calendars show: a choice key (`self`, an owner's id or `household`). */
export function useSwitchPrincipal(): (key: string) => void {
  return useSwitchWith(useMe().data);
}
