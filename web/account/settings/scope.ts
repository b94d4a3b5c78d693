import type { CalendarItem, CalendarSet, Connection, Me, Principal } from "@pellory/contract";
import type { PaletteHue } from "../../design/tokens/palette";

/** What the settings sections know of the signed-in user and whose calendars are shown; the app hands it in. */
export interface SettingsScope {
  me: Me;
  principal: Principal;
  isSelf: boolean;
  locale: string;
  calendars: CalendarItem[];
  hues: ReadonlyMap<string, PaletteHue>;
  calendarsReady: boolean;
  sets: CalendarSet[];
  connections: Connection[];
}

export interface SettingsSectionProps {
  scope: SettingsScope;
}
