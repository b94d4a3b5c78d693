import { useParams } from "@tanstack/react-router";
import { SettingsPage as SettingsFrame } from "../../account/settings";
import { isSettingsSection } from "../router/settingsSections";
import { useShell } from "../shell/context";

export function SettingsPage() {
  const { section } = useParams({ strict: false }) as { section?: string };
  const shell = useShell();
  // The route has already sent an unknown section to the account section.
  return <SettingsFrame section={isSettingsSection(section) ? section : "account"} scope={shell} />;
}
