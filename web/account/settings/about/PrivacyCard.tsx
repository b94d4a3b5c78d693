import { ExternalLink as ExternalIcon } from "lucide-react";
import { SafeLink } from "../../../host/links/SafeLink";
import { classNames, focusRing } from "../../../design/ui/classes";
import { SettingsCard } from "../SettingsCard";
import { privacyUrl, termsUrl } from "./site";

export const linkClass = classNames("inline-flex items-center gap-1.5 text-sm text-accent underline", focusRing);

export function PrivacyCard() {
  return (
    <SettingsCard
      title="Privacy and terms"
      labelledBy="settings-privacy"
      description="What Pellory collects, how it uses and protects it, and the terms you accepted when you signed up."
    >
      <div className="flex flex-wrap gap-4">
        <SafeLink href={privacyUrl} className={linkClass}>
          Privacy policy
          <ExternalIcon size={14} aria-hidden />
        </SafeLink>
        <SafeLink href={termsUrl} className={linkClass}>
          Terms of service
          <ExternalIcon size={14} aria-hidden />
        </SafeLink>
      </div>
    </SettingsCard>
  );
}
