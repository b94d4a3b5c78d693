import { useNavigate } from "@tanstack/react-router";
import { LogOut } from "lucide-react";
import { useSignOut } from "../../../data/session/signOut";
import { Button } from "../../../design/ui/Button";
import { SettingsCard } from "../SettingsCard";
import type { SettingsSectionProps } from "../scope";
import { PrivacyCard } from "../about/PrivacyCard";
import { DataCard } from "./DataCard";
import { DeleteAccountCard } from "./DeleteAccountCard";
import { ProfileCard } from "./ProfileCard";

export function AccountSection({ scope }: SettingsSectionProps) {
  const user = scope.me.user;
  const signOut = useSignOut();
  const navigate = useNavigate();
  return (
    <>
      <ProfileCard user={user} />
      <SettingsCard title="Session" labelledBy="settings-session" description="Signing out also removes the calendars saved on this device.">
        <Button
          icon={LogOut}
          onPress={async () => {
            await signOut();
            await navigate({ to: "/signin" });
          }}
        >
          Sign out
        </Button>
      </SettingsCard>
      <DataCard locale={user.locale} timeZone={user.timeZone} />
      <DeleteAccountCard locale={user.locale} timeZone={user.timeZone} />
      <PrivacyCard />
    </>
  );
}
