import type { CalendarItem, Connection } from "@pellory/contract";
import { calendarHue } from "../../design/tokens/colour";
import { Button } from "../../design/ui/Button";
import { CalendarGroupHeader, groupLabel } from "./CalendarGroupHeader";
import { CalendarSettingsRow } from "./CalendarSettingsRow";
import { groupByConnection } from "./groups";
import { useCalendarUpdate } from "./useCalendarUpdate";

export interface CalendarsStepProps {
  calendars: readonly CalendarItem[] | undefined;
  connections: readonly Connection[];
  connectionId: string | null;
  onContinue: () => void;
}

export function CalendarsStep({ calendars, connections, connectionId, onContinue }: CalendarsStepProps) {
  const update = useCalendarUpdate();
  const byId = new Map<string, Connection>(connections.map((c) => [c.id, c]));
  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-col gap-2">
        <h1 className="text-2xl font-semibold tracking-tight">Pick calendars and colours</h1>
        <p className="text-fg-muted">Choose which calendars appear in Pellory, their colours, and where quick add puts new events.</p>
      </div>
      {calendars === undefined ? (
        <p role="status">Loading calendars…</p>
      ) : (
        groupByConnection(calendars, connectionId).map((group) => {
          const provider = group.calendars[0]!.provider;
          const connection = byId.get(group.connectionId);
          return (
            <section
              key={group.connectionId}
              aria-label={groupLabel(provider, connection)}
              data-testid={`calendar-group-${group.connectionId}`}
              className="rounded-sheet border border-border bg-surface-2 p-4 shadow-1"
            >
              <CalendarGroupHeader provider={provider} connection={connection} justConnected={group.connectionId === connectionId} />
              <div className="mt-2 divide-y divide-border">
                {group.calendars.map((c) => (
                  <CalendarSettingsRow key={c.id} calendar={c} hue={calendarHue(c.color, c.id)} onUpdate={(patch) => update(c.id, patch)} />
                ))}
              </div>
            </section>
          );
        })
      )}
      <div className="flex justify-end">
        <Button variant="primary" onPress={onContinue}>
          Continue
        </Button>
      </div>
    </div>
  );
}
