export { ReplaceAddress } from "./ReplaceAddress";
export { useStillOnScreen } from "./useStillOnScreen";
export { settingsSections, settingsSectionLabels, isSettingsSection, type SettingsSection } from "./settingsSections";
