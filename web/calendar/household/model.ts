// What the household view shows: whose calendars, in which lanes and colours, and its titles.
import type { CalendarItem, EventView, Me, Principal } from "@pellory/contract";
import { calendarHue, nearestPaletteHue } from "../../design/tokens/colour";
import type { PaletteHue } from "../../design/tokens/palette";
import { formatDay, formatLongDay } from "../time/format";
import type { DateRange } from "../time/range";
import type { ItemColour } from "../views/context";
import type { Lane } from "../views/gridEdits";
import { toGridItem, type GridEvent } from "../views/gridEvent";

export type HouseholdLayout = "lanes" | "overlay" | "week";
export type HouseholdBy = "person" | "calendar";

/** The household's own hue: its stripe, and the colour of events of calendars it does not know. */
export const householdHue: PaletteHue = "green";

/** The user first, then everybody the user helps, by name. */
export function householdPrincipals(me: Me, locale: string): Principal[] {
  const self = me.principals.filter((p) => p.kind === "self");
  const others = me.principals.filter((p) => p.kind !== "self");
  const collator = new Intl.Collator(locale);
  return [...self, ...others.sort((a, b) => collator.compare(a.displayName, b.displayName))];
}

/** Lanes by person when two or more people have calendars, else by calendar. */
export function defaultBy(principals: readonly Principal[], calendarsByUser: ReadonlyMap<string, readonly CalendarItem[]>): HouseholdBy {
  const withCalendars = principals.filter((p) => (calendarsByUser.get(p.userId)?.length ?? 0) > 0).length;
  return withCalendars >= 2 ? "person" : "calendar";
}

export interface HouseholdModel {
  lanes: Lane[];
  items: GridEvent[];
  /** Item id to its event view and the principal it was loaded for. */
  byId: Map<string, { view: EventView; principal: Principal }>;
  /** Calendar id to its colour and owner. */
  colours: Map<string, { colour: ItemColour; owner: Principal }>;
}

export interface HouseholdModelInput {
  principals: readonly Principal[];
  calendarsByUser: ReadonlyMap<string, readonly CalendarItem[]>;
  events: readonly EventView[];
  by: HouseholdBy;
  hiddenCalendars: Readonly<Record<string, true>>;
  userId: string;
}

export function buildHouseholdModel({ principals, calendarsByUser, events, by, hiddenCalendars, userId }: HouseholdModelInput): HouseholdModel {
  const hidden = new Set(Object.keys(hiddenCalendars).filter((id) => hiddenCalendars[id] === true));
  const lanes: Lane[] = [];
  const colours = new Map<string, { colour: ItemColour; owner: Principal }>();
  const calendarsById = new Map<string, CalendarItem>();
  for (const principal of principals) {
    const calendars = (calendarsByUser.get(principal.userId) ?? []).filter((c) => !hidden.has(c.id));
    const personHue = nearestPaletteHue(principal.hue);
    const isSelf = principal.kind === "self";
    if (by === "person") {
      lanes.push({
        id: principal.userId,
        label: isSelf ? `${principal.displayName} (you)` : principal.displayName,
        principalIds: [principal.userId],
        hue: personHue,
        description: calendars.length > 0 ? calendars.map((c) => c.name).join(" · ") : "No calendars",
      });
    }
    calendars.forEach((calendar, i) => {
      calendarsById.set(calendar.id, calendar);
      const hue = calendarHue(calendar.color, calendar.id);
      if (by === "calendar") {
        lanes.push({ id: calendar.id, label: calendar.name, principalIds: [calendar.id], hue, description: isSelf ? "You" : principal.displayName });
      }
      const colour: ItemColour = by === "calendar"
        ? { kind: "person", hue, fill: 1 }
        : { kind: "person", hue: personHue, fill: i === 0 ? 1 : i === 1 ? 2 : 3 };
      colours.set(calendar.id, { colour, owner: principal });
    });
  }
  const known = new Map(principals.map((p) => [p.userId, p]));
  const items: GridEvent[] = [];
  const byId = new Map<string, { view: EventView; principal: Principal }>();
  for (const view of events) {
    const principal = known.get(view.principalId);
    if (!principal || hidden.has(view.calendarId)) continue;
    const item = toGridItem(view, calendarsById.get(view.calendarId), principal.displayName, userId);
    // Each calendar lane collects its own events; nothing here is edited in place.
    items.push({ ...item, principalId: by === "calendar" ? view.calendarId : item.principalId, readOnly: false });
    byId.set(item.id, { view, principal });
  }
  return { lanes, items, byId, colours };
}

/** An item's colour: its calendar's, or the household hue for a calendar not loaded. */
export function colourOf(model: Pick<HouseholdModel, "colours">, item: Pick<GridEvent, "calendarId">): ItemColour {
  return model.colours.get(item.calendarId)?.colour ?? { kind: "person", hue: householdHue };
}

/** The heading: "Week of" the first day in the week layout, else the long date without its year. */
export function householdTitle(layout: HouseholdLayout, date: string, range: DateRange, locale: string): string {
  if (layout === "week") return `Week of ${formatDay(range.start, locale, true)}`;
  return formatLongDay(date, locale).replace(/, \d{4}$/, "");
}

export interface HouseholdSearch {
  layout?: "overlay" | "week";
  by?: HouseholdBy;
  kiosk?: "1";
}

/**
 * Where a change within the page goes: the search merged with the patch (keys set to nothing
 * removed), and whether the entry is replaced (same date, kiosk not switched on) or pushed.
 */
export function householdTarget(
  currentDate: string,
  search: HouseholdSearch,
  patch: Partial<Record<keyof HouseholdSearch, string | undefined>>,
  date: string = currentDate,
): { href: string; replace: boolean } {
  const merged: Record<string, string | undefined> = { ...search, ...patch };
  const params = new URLSearchParams();
  for (const key of ["layout", "by", "kiosk"] as const) {
    const value = merged[key];
    if (value !== undefined && value !== "") params.set(key, value);
  }
  const query = params.toString();
  const kioskOn = patch.kiosk === "1" && search.kiosk !== "1";
  return { href: `/household/${date}${query ? `?${query}` : ""}`, replace: date === currentDate && !kioskOn };
}
