import { X } from "lucide-react";
import type { CalendarItem } from "@pellory/contract";
import { pickDefaultCalendar, writableCalendars } from "../calendars";
import type { PaletteHue } from "../../design/tokens/palette";
import { IconButton } from "../../design/ui";
import { useEventActions } from "../actions";
import { useComposer } from "../composer";
import { EventForm } from "./EventForm";
import { formFromDraft } from "./model";

export interface NewEventPanelProps {
  /** Whose calendars the event goes to, by name. */
  principalName: string;
  calendars: readonly CalendarItem[];
  hues: ReadonlyMap<string, PaletteHue>;
  userTimeZone: string;
  locale: string;
}

/** The composer's draft in the event form; nothing while there is no draft. */
export function NewEventPanel({ principalName, calendars, hues, userTimeZone, locale }: NewEventPanelProps) {
  const draft = useComposer((s) => s.draft);
  const version = useComposer((s) => s.version);
  const close = useComposer((s) => s.close);
  const { createEvent } = useEventActions();
  if (!draft) return null;
  const fallback = pickDefaultCalendar(calendars);

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 items-center justify-between gap-2 border-b border-border px-4 py-2">
        <h2 className="text-base font-semibold text-fg">New event</h2>
        <IconButton icon={X} aria-label="Discard new event" tooltip="Discard new event" shortcut="Esc" onPress={close} />
      </div>
      {writableCalendars(calendars).length === 0 ? (
        <p className="p-4 text-sm text-fg-muted">None of {principalName}'s calendars accept new events.</p>
      ) : (
        <EventForm
          key={version}
          mode={{ kind: "create" }}
          initial={formFromDraft(draft, userTimeZone, fallback?.id ?? "")}
          calendars={calendars}
          hues={hues}
          principalName={principalName}
          locale={locale}
          onCancel={close}
          onSubmit={async (form, result) => {
            if (result.kind !== "create") return false;
            const written = await createEvent(form.calendarId, result.draft);
            if (written === null) return false;
            close();
            return true;
          }}
        />
      )}
    </div>
  );
}
