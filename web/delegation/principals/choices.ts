// Whose calendars the app can show, which one shows now, and where switching goes.
import { addDays, isIsoDate, personHueForUser, type Me } from "@pellory/contract";
import { calendarPath, parseCalendarLocation, periodRange, type CalendarLocation } from "../../calendar/time";
import type { PaletteHue } from "../../design/tokens/palette";
import { personColors } from "../people/people";

export const selfChoiceKey = "self";
export const householdChoiceKey = "household";

export interface PrincipalChoice {
  key: string;
  kind: "self" | "owner" | "household";
  userId: string | null;
  label: string;
  name: string;
  hue: PaletteHue;
  shortcut: string | null;
}

const digitShortcuts = 9;

export function principalChoices(me: Me, apple: boolean): PrincipalChoice[] {
  const self = me.principals.find((p) => p.kind === "self" && p.userId === me.user.id);
  const people: PrincipalChoice[] = [
    {
      key: selfChoiceKey, kind: "self", userId: me.user.id, label: "Me",
      name: self?.displayName || me.user.name || me.user.email,
      hue: self ? personColors(self) : personColors({ hue: personHueForUser(me.user.id) }),
      shortcut: null,
    },
    ...me.principals
      .filter((p) => p.kind === "delegate")
      .map((p): PrincipalChoice => ({ key: p.userId, kind: "owner", userId: p.userId, label: p.displayName, name: p.displayName, hue: personColors(p), shortcut: null })),
  ];
  const prefix = apple ? "⌥" : "Alt+";
  people.forEach((choice, at) => {
    if (at < digitShortcuts) choice.shortcut = `${prefix}${at + 1}`;
  });
  return [...people, { key: householdChoiceKey, kind: "household", userId: null, label: "Household", name: "Household", hue: "green", shortcut: "H" }];
}

/** The household path's date, or null when the path is no household view. */
export function householdDate(pathname: string): string | null {
  const match = /^\/household\/([^/]+)$/.exec(pathname);
  return match && isIsoDate(match[1]!) ? match[1]! : null;
}

export function currentChoiceKey(pathname: string, me: Me, p: unknown): string {
  if (householdDate(pathname) !== null) return householdChoiceKey;
  const chosen = typeof p === "string" ? me.principals.find((principal) => principal.userId === p) : undefined;
  if (!chosen || chosen.userId === me.user.id) return selfChoiceKey;
  return chosen.userId;
}

export interface SwitchFrom {
  pathname: string;
  searchStr: string;
  today: string;
  weekStartsOn: 0 | 1;
  remembered: CalendarLocation | null;
}

/** The address a switch to `key` goes to; `set` and `e` never follow, `p` names the owner. */
export function switchTarget(key: string, from: SwitchFrom): string {
  const shown = parseCalendarLocation(from.pathname, from.searchStr, from.today);
  const onHousehold = householdDate(from.pathname);
  if (key === householdChoiceKey) {
    let date = from.today;
    if (onHousehold) date = onHousehold;
    else if (shown) {
      const range = periodRange(shown, from.weekStartsOn);
      date = from.today >= range.start && from.today < addDays(range.start, range.days) ? from.today : shown.anchor;
    }
    return `/household/${date}`;
  }
  const location: CalendarLocation = onHousehold
    ? { view: from.remembered?.view ?? "week", anchor: onHousehold }
    : (shown ?? from.remembered ?? { view: "week", anchor: from.today });
  const params = new URLSearchParams();
  if (location.view === "agenda") params.set("date", location.anchor);
  if (key !== selfChoiceKey) params.set("p", key);
  const query = params.toString();
  return `${calendarPath(location)}${query ? `?${query}` : ""}`;
}
