import { useNavigate, useSearch } from "@tanstack/react-router";
import type { CalendarItem, CalendarSet, Connection, Me } from "@pellory/contract";
import { useAdoptBrowserZone } from "../../calendar/time/profile";
import { useCalendars, useConnections, useSets } from "../../data/api/hooks";
import { AppLogo } from "../../design/ui/screens";
import { CalendarsStep } from "./CalendarsStep";
import { ConnectStep } from "./ConnectStep";
import { ProfileStep } from "./ProfileStep";
import { SetStep } from "./SetStep";
import { StepList } from "./StepList";
import { isOnboardingStep, onboardingHref, type OnboardingStepId } from "./steps";
import { useAppConnect } from "./useAppConnect";

const none: never[] = [];

/** The guided first minutes of a signed-in user; the app hands in who that is. */
export function OnboardingPage({ me }: { me: Me }) {
  const { user } = me;
  useAdoptBrowserZone(user);
  const search = useSearch({ strict: false }) as { step?: string; connection?: string };
  const navigate = useNavigate();
  const connect = useAppConnect();
  const connectionsQuery = useConnections();
  const calendarsQuery = useCalendars(user.id);
  const setsQuery = useSets(user.id);
  const connections = (connectionsQuery.data as Connection[] | undefined) ?? none;
  const sets = (setsQuery.data as CalendarSet[] | undefined) ?? none;
  const calendars = calendarsQuery.data as CalendarItem[] | undefined;
  const step: OnboardingStepId = isOnboardingStep(search.step) ? search.step : user.name?.trim() ? "connect" : "profile";
  const connectionId = search.connection ?? null;
  const go = (next: OnboardingStepId) => void navigate({ href: onboardingHref(next, connectionId) });
  const loadingAll = calendars === undefined || setsQuery.data === undefined || connectionsQuery.data === undefined;

  return (
    <main id="main" className="flex min-h-dvh flex-col px-4 pb-[max(1.5rem,env(safe-area-inset-bottom))] pt-[max(1.5rem,env(safe-area-inset-top))]">
      <div className="mx-auto flex w-full max-w-[48rem] flex-col gap-8">
        <div className="flex items-center gap-4">
          <AppLogo />
          {step !== "profile" ? <StepList current={step} hasSets={sets.length > 0} /> : null}
          <div className="flex-1" />
        </div>
        {step === "profile" ? (
          connectionsQuery.isPending ? (
            <p role="status">Loading…</p>
          ) : (
            <ProfileStep user={user} connections={connections} onDone={() => go("connect")} />
          )
        ) : step === "connect" ? (
          <ConnectStep connections={connections} connect={connect} onContinue={() => go("calendars")} />
        ) : step === "calendars" ? (
          <CalendarsStep calendars={calendars} connections={connections} connectionId={connectionId} onContinue={() => go("set")} />
        ) : loadingAll ? (
          <p role="status">Loading calendars…</p>
        ) : (
          <SetStep
            key={connectionId ?? ""}
            userId={user.id}
            calendars={calendars}
            sets={sets}
            connections={connections}
            connectionId={connectionId}
            onDone={() => void navigate({ href: "/" })}
          />
        )}
      </div>
    </main>
  );
}
