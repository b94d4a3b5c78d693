import { useEffect, useRef, useState, type ReactNode } from "react";
import { MoreHorizontal, Pencil, X } from "lucide-react";
import { useRouterState } from "@tanstack/react-router";
import type { CalendarItem, EventView } from "@pellory/contract";
import { httpStatusOf, useEventView } from "../../data/api";
import { isShell, loadPlatform } from "../../host";
import type { PaletteHue } from "../../design/tokens/palette";
import { Button, IconButton, Menu, MenuItem, MenuTrigger } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { useConflicts, useEventActions } from "../actions";
import { useComposer, type ComposerDraft } from "../composer";
import { EventForm, NewEventPanel, formFromEvent, useEditingEvent, type EventFormData } from "../form";
import { useSearchPatch } from "../time/navigation";
import { copyToClipboard } from "./copy";
import { EventDetails } from "./EventDetails";

/** The instance open in the panel (the `e` search parameter), or null. */
export function useOpenEventId(): string | null {
  return useRouterState({ select: (s) => new URLSearchParams(s.location.searchStr).get("e") });
}

/** True while a draft is open or an event is shown. */
export function useEventPanelOpen(): boolean {
  const drafting = useComposer((s) => s.draft !== null);
  const openId = useOpenEventId();
  return drafting || openId !== null;
}

/** Closing leaves edit mode and takes the event out of the address. */
export function useCloseEventPanel(): () => void {
  const patch = useSearchPatch();
  const edit = useEditingEvent((s) => s.edit);
  return () => {
    edit(null);
    patch({ e: undefined });
  };
}

/**
 * When the panel closes with focus inside it, focus goes back (without
 * scrolling) to where it was before, else into the calendar pane, else to main.
 */
export function usePanelFocusRestore(open: boolean): void {
  const last = useRef<HTMLElement | null>(null);
  const wasInside = useRef(false);
  useEffect(() => {
    const onFocus = (event: FocusEvent) => {
      const target = event.target instanceof HTMLElement ? event.target : null;
      const inside = target?.closest("[data-event-panel]") !== null && target !== null;
      wasInside.current = inside;
      if (target && !inside) last.current = target;
    };
    document.addEventListener("focusin", onFocus);
    return () => document.removeEventListener("focusin", onFocus);
  }, []);
  useEffect(() => {
    if (open || !wasInside.current) return;
    wasInside.current = false;
    // After the panel's nodes are gone, focus has fallen to the body.
    requestAnimationFrame(() => {
      if (document.activeElement && document.activeElement !== document.body) return;
      const target =
        (last.current?.isConnected ? last.current : null) ??
        document.querySelector<HTMLElement>('[data-pane="current"] [tabindex="0"]') ??
        document.getElementById("main");
      target?.focus({ preventScroll: true });
    });
  }, [open]);
}

export interface EventPanelProps {
  principalId: string;
  principalName: string;
  userId: string;
  calendars: readonly CalendarItem[];
  hues: ReadonlyMap<string, PaletteHue>;
  userTimeZone: string;
  locale: string;
  footer?: (event: EventView) => ReactNode;
  className?: string;
}

/** The side panel: the new-event form while drafting, else the open event. */
export function EventPanel({ className, ...props }: EventPanelProps) {
  const drafting = useComposer((s) => s.draft !== null);
  const openId = useOpenEventId();
  const open = drafting || openId !== null;
  usePanelFocusRestore(open);
  if (!open) return null;
  return (
    <aside data-event-panel aria-label={drafting ? "New event" : "Event details"} className={classNames("flex min-h-0 flex-col bg-surface-1", className)}>
      {drafting ? (
        <NewEventPanel principalName={props.principalName} calendars={props.calendars} hues={props.hues} userTimeZone={props.userTimeZone} locale={props.locale} />
      ) : (
        <ExistingEventPanel key={openId} instanceId={openId as string} {...props} />
      )}
    </aside>
  );
}

function duplicateDraft(event: EventView, userZone: string): ComposerDraft {
  const draft: ComposerDraft = {
    start: event.allDay ? event.start.slice(0, 10) : event.start,
    end: event.allDay ? event.end.slice(0, 10) : event.end,
    allDay: event.allDay,
    title: event.redaction === "busy" ? "" : event.title,
    calendarId: event.calendarId,
    timeZone: event.timeZone ?? userZone,
  };
  if (event.redaction === "full") {
    if (event.location) draft.location = event.location;
    if (event.description) draft.description = event.description;
    const others = event.attendees.filter((a) => !a.isSelf).map((a) => a.email);
    if (others.length) draft.attendees = others;
  }
  if (event.redaction !== "busy" && event.rrule) draft.rrule = event.rrule;
  return draft;
}

function ExistingEventPanel({ instanceId, principalId, principalName, userId, calendars, hues, userTimeZone, locale, footer }: EventPanelProps & { instanceId: string }) {
  const query = useEventView(principalId, instanceId);
  const close = useCloseEventPanel();
  const patch = useSearchPatch();
  const openComposer = useComposer((s) => s.open);
  const { editingId, edit } = useEditingEvent();
  const { updateEvent, deleteEvent } = useEventActions();
  const conflict = useConflicts((s) => s.byInstance.get(instanceId));
  const clearConflict = useConflicts((s) => s.clear);
  const editing = editingId === instanceId;
  const [snapshot, setSnapshot] = useState<{ event: EventView; form: EventFormData } | null>(null);
  const event = query.data ?? null;
  // Edit mode may start outside the panel (the E key); the form still starts from the event as it was then.
  if (editing && snapshot === null && event) setSnapshot({ event, form: formFromEvent(event, userTimeZone) });
  if (!editing && snapshot !== null) setSnapshot(null);

  const closeButton = <IconButton icon={X} aria-label="Close panel" tooltip="Close panel" shortcut="Esc" onPress={close} />;
  if (!event) {
    const status = query.isError ? (httpStatusOf(query.error) === 404 ? "This event is no longer on the calendar." : "Couldn't load this event.") : "Loading…";
    return (
      <>
        <PanelHeader title="Event">{closeButton}</PanelHeader>
        <p role="status" className="p-4 text-sm text-fg-muted">
          {status}
        </p>
      </>
    );
  }

  const calendar = calendars.find((c) => c.id === event.calendarId);
  const startEditing = () => {
    setSnapshot({ event, form: formFromEvent(event, userTimeZone) });
    edit(instanceId);
  };
  const leaveEditing = () => {
    edit(null);
    setSnapshot(null);
  };
  const duplicate = () => {
    openComposer(duplicateDraft(event, userTimeZone));
    patch({ e: undefined });
  };
  const remove = async () => {
    if (await deleteEvent(event)) close();
  };
  // In the shell the page's own address is internal; the link to share is the program's scheme.
  const copyLink = () =>
    copyToClipboard(
      isShell()
        ? loadPlatform().then((p) => p.deepLinks.urlFor(window.location.pathname, [...new URLSearchParams(window.location.search)]))
        : window.location.href,
      { tone: "success", title: "Link copied" },
      "Couldn't copy the link",
    );

  return (
    <>
      <PanelHeader title={editing ? "Edit event" : "Event"}>
        {editing ? null : (
          <IconButton icon={Pencil} aria-label="Edit event" tooltip="Edit" shortcut="E" isDisabled={!event.capabilities.update} onPress={startEditing} />
        )}
        <MenuTrigger>
          <IconButton icon={MoreHorizontal} aria-label="More actions" tooltip="More actions" />
          <Menu
            onAction={(key) => {
              if (key === "duplicate") duplicate();
              else if (key === "copy") void copyLink();
              else if (key === "delete") void remove();
            }}
            disabledKeys={[...(event.redaction === "busy" ? ["duplicate"] : []), ...(event.capabilities.delete ? [] : ["delete"])]}
          >
            <MenuItem id="duplicate">Duplicate</MenuItem>
            <MenuItem id="copy">Copy link</MenuItem>
            <MenuItem id="delete" isDanger>
              Delete
            </MenuItem>
          </Menu>
        </MenuTrigger>
        {closeButton}
      </PanelHeader>
      {conflict ? (
        <div role="alert" className="m-4 mb-0 flex flex-col gap-2 rounded-card border border-warning p-3 text-sm">
          <p>
            Changed on the server. Someone changed "{conflict.title}" after you opened it.
          </p>
          <div className="flex gap-2">
            <Button
              size="sm"
              variant="primary"
              onPress={async () => {
                // Kept and saved: the edit is done, as after any save.
                if (await conflict.keepMine()) leaveEditing();
              }}
            >
              Keep mine
            </Button>
            <Button
              size="sm"
              onPress={() => {
                conflict.takeTheirs();
                clearConflict(instanceId);
                void query.refetch();
                leaveEditing();
              }}
            >
              Take theirs
            </Button>
          </div>
        </div>
      ) : null}
      <div className="min-h-0 flex-1 overflow-y-auto">
        {editing && snapshot ? (
          <EventForm
            mode={{ kind: "edit", event: snapshot.event }}
            initial={snapshot.form}
            calendars={calendars}
            hues={hues}
            principalName={principalName}
            locale={locale}
            onCancel={leaveEditing}
            onSubmit={async (_form, result) => {
              if (result.kind !== "edit") return false;
              if (result.patch === null) {
                leaveEditing();
                return true;
              }
              const outcome = await updateEvent(snapshot.event, result.patch);
              if (outcome !== "saved") return false;
              leaveEditing();
              return true;
            }}
          />
        ) : (
          <EventDetails
            event={event}
            calendar={calendar}
            hue={hues.get(event.calendarId) ?? "blue"}
            principalName={principalName}
            userId={userId}
            timeZone={userTimeZone}
            locale={locale}
            onEdit={startEditing}
            onDelete={() => void remove()}
            onDuplicate={duplicate}
            footer={footer?.(event)}
          />
        )}
      </div>
    </>
  );
}

function PanelHeader({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex shrink-0 items-center gap-1 border-b border-border px-4 py-2">
      <h2 className="flex-1 text-base font-semibold text-fg">{title}</h2>
      {children}
    </div>
  );
}
