import { useShellSlots } from "../../data/services/context";
import { RailCalendars } from "./RailCalendars";
import { RailSets } from "./RailSets";

/**
 * The rail's content. The quick-add input and the month panel at its top belong to the quick-add
 * and grid screens; their places are kept here, empty until those screens exist.
 */
export function RailContent() {
  const slots = useShellSlots();
  return (
    <div data-testid="rail" className="flex h-full flex-col gap-4 overflow-y-auto px-2 py-3">
      <div data-rail-place="quick-add" />
      <div data-rail-place="month" />
      <RailSets />
      <RailCalendars />
      {slots.railPeople ?? null}
    </div>
  );
}
