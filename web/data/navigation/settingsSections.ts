export const settingsSections = ["account", "connections", "people", "calendars", "sets", "notifications", "appearance", "shortcuts", "about"] as const;
export type SettingsSection = (typeof settingsSections)[number];

export const settingsSectionLabels: Readonly<Record<SettingsSection, string>> = Object.freeze({
  account: "Account",
  connections: "Connections",
  people: "People and access",
  calendars: "Calendars and colours",
  sets: "Calendar sets",
  notifications: "Notifications",
  appearance: "Appearance",
  shortcuts: "Keyboard shortcuts",
  about: "About",
});

export function isSettingsSection(value: unknown): value is SettingsSection {
  return typeof value === "string" && (settingsSections as readonly string[]).includes(value);
}
