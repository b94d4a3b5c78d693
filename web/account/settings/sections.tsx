import type { ComponentType } from "react";
import type { SettingsSection } from "../../data/navigation/settingsSections";
import type { SettingsSectionProps } from "./scope";
import { ConnectionsSection } from "./connections/ConnectionsSection";
import { CalendarsSection } from "./calendars/CalendarsSection";
import { SetsSection } from "./sets/SetsSection";
import { PeopleAccessSection } from "../../delegation";
import { AccountSection } from "./account/AccountSection";
import { NotificationsSection } from "./notifications/NotificationsSection";
import { AppearanceSection } from "./appearance/AppearanceSection";
import { ShortcutsSection } from "./shortcuts/ShortcutsSection";
import { AboutSection } from "./about/AboutSection";

/** The built sections, by id; the page lists only these, in the order of `settingsSections`. */
export const sectionComponents: Readonly<Partial<Record<SettingsSection, ComponentType<SettingsSectionProps>>>> = {
  account: AccountSection,
  connections: ConnectionsSection,
  calendars: CalendarsSection,
  sets: SetsSection,
  people: PeopleAccessSection,
  notifications: NotificationsSection,
  appearance: AppearanceSection,
  shortcuts: ShortcutsSection,
  about: AboutSection,
};
