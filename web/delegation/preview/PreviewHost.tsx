import { useMemo, useState } from "react";
import { Dialog as AriaDialog } from "react-aria-components";
import { addDays, type CalendarItem, type EventView, type Grant, type GrantPolicy } from "@pellory/contract";
import { useCalendars, useDelegations, useGrantsPreview } from "../../data/api/hooks";
import { useEventRange } from "../../data/events";
import { useMe } from "../../data/session/useSession";
import { providerNames } from "../../design/messages/texts";
import { usePreferences } from "../../design/preferences/preferences";
import { resolveDensity } from "../../design/tokens/density";
import { calendarHue } from "../../design/tokens/colour";
import { Badge, Button, CalendarDot, Modal } from "../../design/ui";
import { useCoarsePointer, useMediaQuery } from "../../design/ui/mediaQuery";
import { formatDay } from "../../design/format/dates";
import { todayIn, zonedInstant } from "../../calendar/time/instants";
import { eventSpanText } from "../../calendar/time/format";
import { useCalendarLocation } from "../../calendar/time/navigation";
import { periodTitle, rangeFor } from "../../calendar/time/views";
import { CalendarSurface, toGridItem, type GridEvent } from "../../calendar/views";
import { filterSummary } from "../editor/rows";
import { delegateName, firstName } from "../people/people";
import { noAccessPolicy, policyOf, visibilityLabel } from "../policy";
import { cardSentence } from "./card";
import { simulatePreview } from "./simulate";
import { usePreviewAs, type PreviewTarget } from "./store";

function policyFor(grants: readonly Grant[], calendarId: string): { policy: GrantPolicy; grant: Grant | null } {
  const grant = grants.find((g) => g.calendarId === calendarId) ?? grants.find((g) => g.calendarId === null) ?? null;
  return { grant, policy: grant ? policyOf(grant) : noAccessPolicy };
}

const overlapsRange = (v: EventView, from: string, to: string) => v.start < to && (v.end > from || v.start === from);

function PreviewContent({ target, close }: { target: PreviewTarget; close: () => void }) {
  const me = useMe().data!;
  const zone = me.user.timeZone;
  const locale = me.user.locale;
  const weekStartsOn = me.user.weekStartsOn;
  const today = todayIn(zone);
  const narrow = useMediaQuery("(max-width: 639px)");
  const viewId = narrow ? "3day" : "week";
  const { location } = useCalendarLocation(today);
  const [anchor, setAnchor] = useState(location.view === "month" ? today : location.anchor);
  const range = useMemo(() => rangeFor(viewId, anchor, weekStartsOn), [viewId, anchor, weekStartsOn]);
  const from = zonedInstant(range.start, "00:00", zone);
  const to = zonedInstant(addDays(range.start, range.days), "00:00", zone);

  const delegations = useDelegations();
  const calendars = useCalendars(me.user.id);
  const view = delegations.data?.asOwner.find((d) => d.delegation.id === target.delegationId);
  const name = view ? delegateName(view) : "them";
  const first = firstName(name);
  const draft = target.draft;
  // With a draft, only the draft counts: a row reset to inherit shows the draft's default.
  const grants: readonly Grant[] = draft ?? view?.grants ?? [];
  const stored = useGrantsPreview(draft ? null : ({ delegationId: target.delegationId, from, to } as never));
  const own = useEventRange({ principalId: me.user.id, setId: null, timeZone: zone, weekStartsOn, range, enabled: draft !== null });
  const delegateId = view?.delegation.delegateUserId ?? null;
  const events = useMemo(() => {
    if (!draft) return (stored.data ?? []) as EventView[];
    return simulatePreview(own.events.filter((v) => overlapsRange(v, from, to)), draft, delegateId);
  }, [draft, stored.data, own.events, from, to, delegateId]);
  const loading = draft ? own.isPending : stored.isPending;

  const owned = useMemo(() => ((calendars.data ?? []) as CalendarItem[]).filter((c) => c.access.role === "owner"), [calendars.data]);
  const byId = useMemo(() => new Map<string, CalendarItem>(owned.map((c) => [c.id, c])), [owned]);
  const items = useMemo(
    () => events.map((v) => toGridItem(v, byId.get(v.calendarId), name, delegateId ?? undefined)),
    [events, byId, name, delegateId],
  );
  const [selected, setSelected] = useState<string | null>(null);
  const selectedView = events.find((v) => v.instanceId === selected) ?? null;
  const densityPref = usePreferences((s) => s.density);
  const density = resolveDensity(densityPref, useCoarsePointer());
  const step = narrow ? 3 : 7;
  const location3 = { view: viewId, anchor } as const;

  return (
    <AriaDialog aria-label="Preview" className="flex h-full flex-col outline-none">
      <header className="flex flex-wrap items-center gap-2 border-b border-border px-4 py-2">
        <h1 className="text-md font-semibold">{`Previewing as ${first}`}</h1>
        <Badge>Read-only</Badge>
        {draft ? <Badge variant="warn">Includes unsaved changes</Badge> : null}
        <nav aria-label="Weeks" className="flex items-center gap-1">
          <Button size="sm" variant="ghost" onPress={() => setAnchor(addDays(anchor, -step))}>{narrow ? "Previous days" : "Previous week"}</Button>
          <Button size="sm" variant="ghost" onPress={() => setAnchor(today)}>Today</Button>
          <Button size="sm" variant="ghost" onPress={() => setAnchor(addDays(anchor, step))}>{narrow ? "Next days" : "Next week"}</Button>
        </nav>
        <p className="text-sm font-medium">{periodTitle(location3, range, locale)}</p>
        <Button className="ml-auto" variant="primary" size="sm" onPress={close}>Exit preview</Button>
      </header>
      <div className="flex min-h-0 flex-1 max-sm:flex-col-reverse">
        <aside aria-label={`What ${first} can see`} className="flex shrink-0 flex-col gap-3 overflow-y-auto border-border p-3 sm:w-72 sm:border-r max-sm:max-h-[40%] max-sm:border-t">
          <h2 className="text-sm font-semibold">{`${first} sees`}</h2>
          <ul className="flex flex-col gap-2">
            {owned.map((c) => {
              const { policy } = policyFor(grants, c.id);
              const chips = filterSummary(policy);
              return (
                <li key={c.id} className="flex flex-col text-sm">
                  <span className="flex items-center gap-1.5">
                    <CalendarDot hue={calendarHue(c.color, c.id)} />
                    <span className="min-w-0 flex-1 truncate">{c.name}</span>
                    <span className="text-xs text-fg-muted">{policy.visibility === "none" ? "Not shared" : visibilityLabel(policy.visibility)}</span>
                  </span>
                  {chips.length > 0 ? <span className="pl-4 text-xs text-fg-muted">{chips.join(" · ")}</span> : null}
                </li>
              );
            })}
          </ul>
          {selectedView ? (
            <EventCard view={selectedView} calendar={byId.get(selectedView.calendarId)} name={name} grants={grants} zone={zone} locale={locale} />
          ) : (
            <p className="text-sm text-fg-muted">{`Select an event to see what ${first}'s panel shows.`}</p>
          )}
        </aside>
        <div className="relative min-h-0 min-w-0 flex-1">
          <CalendarSurface
            view={viewId}
            range={range}
            timeZone={zone}
            events={items}
            density={density}
            readOnly
            slotMinutes={30}
            snapMinutes={15}
            weekStartsOn={weekStartsOn}
            locale={locale}
            selectedId={selected}
            capabilities={() => ({ move: false, resize: false, open: true })}
            colorFor={(item: GridEvent) => {
              const c = byId.get(item.calendarId);
              return { kind: "calendar", hue: c ? calendarHue(c.color, c.id) : "blue" };
            }}
            onOpen={setSelected}
            onRangeChange={(next) => setAnchor(next.start)}
            aria-label={`${first}'s view of the week of ${formatDay(range.start, locale, true)}`}
          />
          {loading ? (
            <p role="status" className="absolute inset-x-0 top-2 mx-auto w-fit rounded-pill bg-surface-3 px-3 py-1 text-sm shadow-2">{`Loading ${first}'s view…`}</p>
          ) : null}
        </div>
      </div>
    </AriaDialog>
  );
}

function EventCard({ view, calendar, name, grants, zone, locale }: {
  view: EventView; calendar: CalendarItem | undefined; name: string; grants: readonly Grant[]; zone: string; locale: string;
}) {
  const { grant, policy } = policyFor(grants, view.calendarId);
  const writable = calendar ? calendar.capabilities.writable && calendar.connectionStatus !== "disconnected" : false;
  return (
    <section aria-label="Event" className="flex flex-col gap-1 rounded-panel border border-border p-3 text-sm">
      <h3 className="font-semibold">{view.redaction === "busy" ? "Busy" : view.title}</h3>
      <p className="text-fg-muted">{eventSpanText(view, zone, locale)}</p>
      <p className="text-fg-muted">{[calendar?.name, providerNames[view.provider]].filter(Boolean).join(" · ")}</p>
      {view.redaction === "full" && view.location ? <p>{view.location}</p> : null}
      {view.redaction === "full" && view.description ? <p className="whitespace-pre-wrap">{view.description}</p> : null}
      <p>{cardSentence(view, name, grant ? policy : null, writable)}</p>
    </section>
  );
}

/** The owner's week as the delegate would see it; closed by dismissing or "Exit preview". */
export function PreviewHost() {
  const target = usePreviewAs((s) => s.target);
  const close = usePreviewAs((s) => s.close);
  const me = useMe().data;
  if (!target || !me) return null;
  return (
    <Modal isOpen isDismissable size="full" className="h-[calc(100dvh-2rem)] max-w-none" onOpenChange={(open) => { if (!open) close(); }}>
      <PreviewContent target={target} close={close} />
    </Modal>
  );
}
