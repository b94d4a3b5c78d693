import { useQuery } from "@tanstack/react-query";
import { Command } from "cmdk";
import type { EventView } from "@pellory/contract";
import { eventSpanText, instantParts, useNavigateCalendar } from "../../calendar/time";
import { useTRPC } from "../../data/api";
import { CalendarDot } from "../../design/ui";
import { useShell, useShellPlace } from "../shell/context";
import { PaletteGroup, PaletteItem } from "../../design/palette";

/** The service refuses longer search texts; the palette sends what fits. */
const maxQueryLength = 200;
const resultsFreshMs = 15_000;

function shownTitle(event: EventView): string {
  return event.redaction === "busy" ? "Busy" : event.title;
}

/** The day an event opens on: an all-day event's own date, else its start's date in the user's zone. */
export function eventOpenDate(event: Pick<EventView, "start" | "allDay">, zone: string): string {
  return event.allDay ? event.start.slice(0, 10) : instantParts(event.start, zone).date;
}

/** The "Events" group: the principal's events that match the typed text. */
export function EventResults({ text }: { text: string }) {
  const { principal, hues, timeZone, locale } = useShell();
  const { location } = useShellPlace();
  const trpc = useTRPC();
  const navigateCalendar = useNavigateCalendar();
  const query = text.slice(0, maxQueryLength);
  const results = useQuery({
    ...trpc.search.events.queryOptions({ principalId: principal.userId, query, limit: 8 } as Parameters<typeof trpc.search.events.queryOptions>[0]),
    staleTime: resultsFreshMs,
  });
  const open = (event: EventView) =>
    navigateCalendar({ view: location.view === "agenda" ? "week" : location.view, anchor: eventOpenDate(event, timeZone) }, { search: { e: event.instanceId } });

  return (
    <PaletteGroup heading="Events" forceMount>
      {results.isPending ? <Command.Loading label="Searching…">Searching…</Command.Loading> : null}
      {(results.data ?? []).map((event) => {
        const title = shownTitle(event);
        return (
          <PaletteItem
            key={event.instanceId}
            value={`event ${event.instanceId} ${title}`}
            text={title}
            forceMount
            leading={<CalendarDot hue={hues.get(event.calendarId) ?? "blue"} size="sm" />}
            detail={<span className="shrink-0 text-xs text-fg-muted">{eventSpanText(event, timeZone, locale)}</span>}
            onRun={() => open(event)}
          />
        );
      })}
    </PaletteGroup>
  );
}
