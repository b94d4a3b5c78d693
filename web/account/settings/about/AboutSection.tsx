import { ExternalLink as ExternalIcon, Mail } from "lucide-react";
import { useConfig } from "../../../data/services/context";
import { SafeLink } from "../../../host/links/SafeLink";
import { AppLogo } from "../../../design/ui/screens";
import { SettingsCard } from "../SettingsCard";
import { linkClass, PrivacyCard } from "./PrivacyCard";
import { makerNotice, siteDomain, siteUrl, supportEmail } from "./site";
import { useShellVersion } from "./useShellVersion";

export function AboutSection() {
  const config = useConfig();
  const version = useShellVersion(config.version);
  return (
    <>
      <SettingsCard>
        <div className="flex items-center gap-3">
          <AppLogo />
          <div className="flex flex-col">
            <span className="text-md font-semibold">Pellory</span>
            <span className="text-sm">{`Version ${version}`}</span>
            <span className="text-xs text-fg-muted">{makerNotice}</span>
          </div>
        </div>
      </SettingsCard>
      <PrivacyCard />
      <SettingsCard title="Help" labelledBy="settings-help" description="Questions, ideas or a problem: write to us.">
        <div className="flex flex-wrap gap-4">
          <SafeLink href={`mailto:${supportEmail}`} className={linkClass}>
            <Mail size={14} aria-hidden />
            {supportEmail}
          </SafeLink>
          <SafeLink href={siteUrl} className={linkClass}>
            {siteDomain}
            <ExternalIcon size={14} aria-hidden />
          </SafeLink>
        </div>
      </SettingsCard>
    </>
  );
}
