import { useCallback, useLayoutEffect, useMemo, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import type { CalendarItem, EventDraft, EventPatch, EventView } from "@pellory/contract";
import { writableCalendars } from "../calendars";
import { providerNames } from "../../design/messages";
import type { PaletteHue } from "../../design/tokens/palette";
import {
  Button,
  CalendarDot,
  Checkbox,
  DateField,
  GuestsField,
  NotesField,
  Select,
  TextField,
  TimeField,
  TimeZoneField,
  type SelectItem,
} from "../../design/ui";
import { timeZoneList } from "../time";
import { shiftStart, validateEventForm, draftFromForm, patchFromForm, type EventForm as EventFormData, type EventFormErrors, type EventFormField } from "./model";
import { endingText, presetLabels, repeatPresets, type RepeatPreset } from "./rules";

export type EventFormMode = { kind: "create" } | { kind: "edit"; event: EventView };
export type EventFormResult = { kind: "create"; draft: EventDraft } | { kind: "edit"; patch: EventPatch | null };

export interface EventFormProps {
  mode: EventFormMode;
  initial: EventFormData;
  /** Every calendar of the principal; create mode offers those that accept new events. */
  calendars: readonly CalendarItem[];
  hues: ReadonlyMap<string, PaletteHue>;
  principalName: string;
  locale: string;
  onCancel: () => void;
  /** Resolves to whether the save went through; the form stays as it is when not. */
  onSubmit: (form: EventFormData, result: EventFormResult) => Promise<boolean>;
}

const fieldOrder: readonly EventFormField[] = ["title", "calendarId", "end", "attendees", "customRule"];

interface CalendarChoice extends SelectItem {
  id: string;
}

function calendarChoices(calendars: readonly CalendarItem[], hues: ReadonlyMap<string, PaletteHue>): CalendarChoice[] {
  return writableCalendars(calendars).map((c) => ({
    id: c.id,
    label: c.name,
    description: providerNames[c.provider] + (c.connectionStatus === "active" ? "" : " · syncs when reconnected"),
    leading: <CalendarDot hue={hues.get(c.id) ?? "blue"} size="sm" />,
  }));
}

function guestsNote(calendar: CalendarItem | undefined, principalName: string): { canInvite: boolean; note: string } {
  if (!calendar) return { canInvite: true, note: `The calendar sends the invitations from ${principalName}'s account.` };
  const provider = providerNames[calendar.provider];
  if (!calendar.capabilities.canInvite) return { canInvite: false, note: `${provider} can't send invitations from this calendar.` };
  if (!calendar.access.canInvite) return { canInvite: false, note: "You can't invite guests on this calendar." };
  return { canInvite: true, note: `${provider} sends the invitations from ${principalName}'s account.` };
}

/** The form that creates an event or edits one. */
export function EventForm({ mode, initial, calendars, hues, principalName, locale, onCancel, onSubmit }: EventFormProps) {
  const [form, setForm] = useState(initial);
  const [errors, setErrors] = useState<EventFormErrors>({});
  const [pending, setPending] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const zones = useMemo(() => timeZoneList(), []);
  const choices = useMemo(() => calendarChoices(calendars, hues), [calendars, hues]);
  const labels = presetLabels(form.startDate, locale);
  const repeatItems = repeatPresets.map((id) => ({ id, label: labels[id] }));
  const calendar = calendars.find((c) => c.id === form.calendarId);
  const guests = guestsNote(calendar, principalName);
  const ending = form.repeat !== "none" && form.repeat !== "custom" ? endingText(form.ruleEnding, locale) : null;
  const set = (patch: Partial<EventFormData>) => setForm((f) => ({ ...f, ...patch }));
  // The same function on every render, so the guests field (and its chips) are drawn only when the guests change.
  const setAttendees = useCallback((attendees: string[]) => setForm((f) => ({ ...f, attendees })), []);
  // The title takes focus in the form's own commit: focus given in an effect after it (later
  // still when the press came from assistive technology) let the first keys of edit mode reach
  // the calendar's shortcuts behind the panel.
  useLayoutEffect(() => {
    formRef.current?.querySelector<HTMLInputElement>('[data-field="title"] input')?.focus({ preventScroll: true });
  }, []);

  const submit = async () => {
    if (pending) return;
    const found = validateEventForm(form);
    setErrors(found);
    const first = fieldOrder.find((key) => found[key]);
    if (first) {
      // Focus the first invalid field once its message is on the page.
      requestAnimationFrame(() => formRef.current?.querySelector<HTMLElement>(`[data-field="${first}"] :is(input, textarea, button, [tabindex])`)?.focus());
      return;
    }
    const result: EventFormResult =
      mode.kind === "create" ? { kind: "create", draft: draftFromForm(form) } : { kind: "edit", patch: patchFromForm(initial, form, mode.event) };
    setPending(true);
    try {
      await onSubmit(form, result);
    } finally {
      setPending(false);
    }
  };

  const onFormSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void submit();
    } else if (event.key === "Escape" && !event.defaultPrevented && !event.isPropagationStopped()) {
      event.preventDefault();
      onCancel();
    }
  };

  const editCalendar = mode.kind === "edit" ? calendars.find((c) => c.id === mode.event.calendarId) : undefined;

  return (
    <form
      ref={formRef}
      aria-label={mode.kind === "create" ? "New event" : "Edit event"}
      noValidate
      onSubmit={onFormSubmit}
      onKeyDown={onKeyDown}
      className="flex h-full min-h-0 flex-col"
    >
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
        <div data-field="title">
          <TextField
            label="Title"
            isRequired
            placeholder="Add a title"
            value={form.title}
            onChange={(title) => set({ title })}
            errorMessage={errors.title}
          />
        </div>
        {mode.kind === "create" ? (
          <div data-field="calendarId">
            <Select<CalendarChoice>
              label="Calendar"
              placeholder="Choose a calendar"
              items={choices}
              selectedKey={form.calendarId || null}
              onSelectionChange={(key) => set({ calendarId: key === null ? "" : String(key) })}
              errorMessage={errors.calendarId}
            />
          </div>
        ) : (
          <div className="flex flex-col gap-1 text-sm">
            <span className="font-medium text-fg-muted">Calendar</span>
            <span className="text-fg">
              {principalName} › {providerNames[mode.event.provider]} › {editCalendar?.name ?? "Calendar"}
            </span>
          </div>
        )}
        <Checkbox isSelected={form.allDay} onChange={(allDay) => set({ allDay })}>
          All day
        </Checkbox>
        <div role="group" aria-label="Starts" className="flex gap-2">
          <DateField
            label="Starts"
            value={form.startDate}
            onChange={(startDate) => setForm((f) => shiftStart(f, { startDate, startTime: f.startTime }))}
            className="flex-1"
          />
          {form.allDay ? null : (
            <TimeField label="Start time" value={form.startTime} onChange={(startTime) => setForm((f) => shiftStart(f, { startDate: f.startDate, startTime }))} />
          )}
        </div>
        <div data-field="end" className="flex flex-col gap-1">
          <div role="group" aria-label="Ends" className="flex gap-2">
            <DateField label="Ends" value={form.endDate} onChange={(endDate) => set({ endDate })} className="flex-1" />
            {form.allDay ? null : <TimeField label="End time" value={form.endTime} onChange={(endTime) => set({ endTime })} />}
          </div>
          {errors.end ? (
            <p role="alert" className="text-xs text-danger">
              {errors.end}
            </p>
          ) : null}
        </div>
        {form.allDay ? null : <TimeZoneField label="Time zone" value={form.timeZone} zones={zones} onChange={(timeZone) => set({ timeZone })} />}
        <Select
          label="Repeat"
          items={repeatItems}
          selectedKey={form.repeat}
          onSelectionChange={(key) => key !== null && set({ repeat: key as RepeatPreset })}
          description={ending ?? undefined}
        />
        {form.repeat === "custom" ? (
          <div data-field="customRule">
            <TextField
              label="Recurrence rule"
              placeholder="FREQ=WEEKLY;BYDAY=MO,WE"
              value={form.customRule}
              onChange={(customRule) => set({ customRule })}
              errorMessage={errors.customRule}
              className="font-mono text-xs"
            />
          </div>
        ) : null}
        <TextField label="Location" placeholder="Add a place or a link" value={form.location} onChange={(location) => set({ location })} />
        <div data-field="attendees">
          {mode.kind === "edit" && mode.event.redaction !== "full" ? (
            <p className="text-sm text-fg-muted">The guests of this event are hidden from you.</p>
          ) : guests.canInvite ? (
            <GuestsField value={form.attendees} onChange={setAttendees} error={errors.attendees} note={guests.note} />
          ) : (
            <p className="text-sm text-fg-muted">{guests.note}</p>
          )}
        </div>
        <NotesField label="Notes" placeholder="Add notes" value={form.description} onChange={(description) => set({ description })} />
      </div>
      <div className="flex shrink-0 justify-end gap-2 border-t border-border p-3">
        <Button variant="ghost" onPress={onCancel}>
          Cancel
        </Button>
        <Button type="submit" variant="primary" isPending={pending}>
          {mode.kind === "create" ? "Create" : "Save"}
        </Button>
      </div>
    </form>
  );
}
