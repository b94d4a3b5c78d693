export { SettingsPage, type SettingsPageProps } from "./SettingsPage";
export { SettingsCard, type SettingsCardProps } from "./SettingsCard";
export { sectionComponents } from "./sections";
export type { SettingsScope, SettingsSectionProps } from "./scope";
