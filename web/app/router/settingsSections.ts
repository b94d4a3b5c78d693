export { settingsSections, settingsSectionLabels, isSettingsSection, type SettingsSection } from "../../data/navigation/settingsSections";
