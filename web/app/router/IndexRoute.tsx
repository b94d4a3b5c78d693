import type { Connection, Me } from "@pellory/contract";
import { useConnections } from "../../data/api";
import { todayIn } from "../../calendar/time";
import { ConnectionErrorScreen, SplashScreen } from "../../design/ui/screens";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { RedirectTo } from "./screens";
import { SessionGate } from "./SessionGate";
import { stringifyRawSearch } from "./search";
import { isUnauthorized } from "./useUnauthorizedCheck";

/** Where "/" sends a signed-in user: onboarding, or the first calendar view of today. */
export function firstAddress(me: Me, connections: readonly Pick<Connection, "status">[], narrow: boolean, now = Date.now()): string {
  const live = connections.filter((c) => c.status !== "disconnected");
  const helped = me.principals.find((p) => p.kind === "delegate");
  if (live.length === 0 && !helped) return "/onboarding";
  const today = todayIn(me.user.timeZone, now);
  const search = live.length === 0 && helped ? stringifyRawSearch({ p: helped.userId }) : "";
  return `${narrow ? "/3d" : "/w"}/${today}${search}`;
}

function SignedInIndex({ me }: { me: Me }) {
  const connections = useConnections();
  const narrow = useMediaQuery("(max-width: 639px)");
  if (!connections.data) {
    if (connections.error && !isUnauthorized(connections.error)) return <ConnectionErrorScreen error={connections.error} onRetry={() => void connections.refetch()} />;
    return <SplashScreen />;
  }
  return <RedirectTo to={firstAddress(me, connections.data as Connection[], narrow)} />;
}

export function IndexRoute() {
  return <SessionGate>{(me) => <SignedInIndex me={me} />}</SessionGate>;
}
