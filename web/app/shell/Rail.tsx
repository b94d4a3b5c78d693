import { QuickAddInput } from "../../calendar/quickadd";
import { MonthPanel } from "../../calendar/views";
import { useShellSlots } from "../../data/services/context";
import { useShell, useShellPlace } from "./context";
import { RailCalendars } from "./RailCalendars";
import { RailSets } from "./RailSets";

function RailQuickAdd() {
  const shell = useShell();
  const place = useShellPlace();
  return <QuickAddInput shell={{ ...shell, ...place }} />;
}

/** The rail's content: quick add at its top, then the month, the sets and the calendars. */
export function RailContent() {
  const slots = useShellSlots();
  const shell = useShell();
  const place = useShellPlace();
  return (
    <div data-testid="rail" className="flex h-full flex-col gap-4 overflow-y-auto px-2 py-3">
      <RailQuickAdd />
      <MonthPanel location={place.location} today={shell.today} weekStartsOn={shell.weekStartsOn} locale={shell.locale}
        timeZone={shell.timeZone} principalId={shell.principal.userId} setId={shell.activeSet?.id ?? null} />
      <RailSets />
      <RailCalendars />
      {slots.railPeople ?? null}
    </div>
  );
}
