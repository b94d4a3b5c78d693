import { useCallback, useMemo } from "react";
import type { Me } from "@pellory/contract";
import { usePreferences } from "../../design/preferences/preferences";
import { useComposer } from "../composer";
import { weekRange } from "../layout/ranges";
import { instantParts } from "../time/instants";
import { useNavigateCalendar } from "../time/navigation";
import type { DateRange } from "../time/range";
import type { CreateRange } from "../views/context";
import type { GridEvent } from "../views/gridEvent";
import { buildHouseholdModel, colourOf, defaultBy, householdPrincipals, type HouseholdBy, type HouseholdLayout } from "./model";
import { useHouseholdData } from "./useHouseholdData";

/** What the household view needs of the signed-in app. */
export interface HouseholdScope {
  me: Me;
  timeZone: string;
  locale: string;
  weekStartsOn: 0 | 1;
  today: string;
}

export interface HouseholdChoice {
  date: string;
  layout: HouseholdLayout;
  by: HouseholdBy | undefined;
  kiosk: boolean;
}

export function householdRange(layout: HouseholdLayout, date: string, weekStartsOn: 0 | 1): DateRange {
  return layout === "week" ? weekRange(date, weekStartsOn) : { start: date, days: 1 };
}

export function useHouseholdModel(scope: HouseholdScope, choice: HouseholdChoice) {
  const { me, timeZone, locale, weekStartsOn } = scope;
  const { date, layout, kiosk } = choice;
  const principals = useMemo(() => householdPrincipals(me, locale), [me, locale]);
  const range = useMemo(() => householdRange(layout, date, weekStartsOn), [layout, date, weekStartsOn]);
  const data = useHouseholdData(principals, range, timeZone, weekStartsOn);
  const by = choice.by ?? defaultBy(principals, data.calendarsByUser);
  const hiddenCalendars = usePreferences((s) => s.hiddenCalendars);
  const model = useMemo(
    () => buildHouseholdModel({ principals, calendarsByUser: data.calendarsByUser, events: data.events, by, hiddenCalendars, userId: me.user.id }),
    [principals, data.calendarsByUser, data.events, by, hiddenCalendars, me.user.id],
  );
  const colorFor = useCallback((item: GridEvent) => colourOf(model, item), [model]);
  const navigateCalendar = useNavigateCalendar();
  const openComposer = useComposer((s) => s.open);

  const openEvent = useCallback((id: string) => {
    const found = model.byId.get(id);
    if (kiosk || !found) return;
    const { view, principal } = found;
    // A timed event of the week layout opens on its own day; the day layouts show that day already.
    const anchor = view.allDay ? view.start.slice(0, 10) : layout === "week" ? instantParts(view.start, timeZone).date : date;
    navigateCalendar({ view: "day", anchor }, { search: { p: principal.kind === "self" ? undefined : principal.userId, e: view.instanceId, set: undefined } });
  }, [model, kiosk, layout, timeZone, date, navigateCalendar]);

  const createEvent = useCallback((slot: CreateRange, laneId?: string) => {
    if (kiosk) return;
    let owner = principals[0];
    let calendarId: string | undefined;
    if (layout === "lanes" && by === "person") owner = principals.find((p) => p.userId === laneId) ?? owner;
    if (layout === "lanes" && by === "calendar" && laneId !== undefined) {
      const entry = model.colours.get(laneId);
      if (entry) {
        owner = entry.owner;
        calendarId = laneId;
      }
    }
    if (!owner) return;
    const day = slot.allDay ? slot.start.slice(0, 10) : instantParts(slot.start, timeZone).date;
    navigateCalendar({ view: "day", anchor: day }, { search: { p: owner.kind === "self" ? undefined : owner.userId, e: undefined, set: undefined } });
    openComposer({ start: slot.start, end: slot.end, allDay: slot.allDay, timeZone, ...(calendarId ? { calendarId } : {}) });
  }, [kiosk, principals, layout, by, model, timeZone, navigateCalendar, openComposer]);

  return { principals, range, data, by, model, colorFor, openEvent, createEvent };
}
