import { useParams } from "@tanstack/react-router";
import { isSettingsSection, settingsSectionLabels } from "../router/settingsSections";
import { UnbuiltPage } from "./UnbuiltPage";

export function SettingsPage() {
  const { section } = useParams({ strict: false }) as { section?: string };
  const label = isSettingsSection(section) ? settingsSectionLabels[section] : "";
  return <UnbuiltPage title={`Settings · ${label}`} />;
}
