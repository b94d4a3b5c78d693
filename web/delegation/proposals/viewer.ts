import { useMe } from "../../data/session/useSession";

/** The signed-in user's zone and locale, as the shell shows times. */
export function useViewer() {
  const me = useMe().data;
  const timeZone = me?.user.timeZone ?? Intl.DateTimeFormat().resolvedOptions().timeZone;
  const locale = me?.user.locale.trim() || "en-US";
  return { me, userId: me?.user.id ?? null, timeZone, locale };
}
