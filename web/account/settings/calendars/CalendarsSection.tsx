import { ProviderBadge } from "../../../design/ui/ProviderBadge";
import { providerNames } from "../../../design/messages/texts";
import { CalendarSettingsRow } from "../../onboarding/CalendarSettingsRow";
import { groupByConnection } from "../../onboarding/groups";
import { useCalendarUpdate } from "../../onboarding/useCalendarUpdate";
import { SettingsCard } from "../SettingsCard";
import type { SettingsSectionProps } from "../scope";

export function CalendarsSection({ scope }: SettingsSectionProps) {
  const update = useCalendarUpdate();
  if (!scope.isSelf) {
    return <SettingsCard>{`Only ${scope.principal.displayName} can change these calendars.`}</SettingsCard>;
  }
  const connections = new Map<string, (typeof scope.connections)[number]>(scope.connections.map((c) => [c.id, c]));
  return (
    <>
      <p className="text-sm text-fg-muted">
        Colours and names apply everywhere you use Pellory. Hidden calendars stop syncing; to hide one only on this device, use the dot next to it in the
        sidebar.
      </p>
      {groupByConnection(scope.calendars).map((group) => {
        const provider = group.calendars[0]!.provider;
        const email = connections.get(group.connectionId)?.email ?? null;
        const headingId = `calendars-${group.connectionId}`;
        return (
          <SettingsCard
            key={group.connectionId}
            labelledBy={headingId}
            title={
              <span className="flex items-center gap-2">
                <ProviderBadge provider={provider} decorative />
                <span>{providerNames[provider]}</span>
                {email ? <span className="font-normal text-fg-muted">{`· ${email}`}</span> : null}
              </span>
            }
          >
            <div className="divide-y divide-border">
              {group.calendars.map((c) => (
                <CalendarSettingsRow key={c.id} calendar={c} hue={scope.hues.get(c.id) ?? "blue"} onUpdate={(patch) => update(c.id, patch)} />
              ))}
            </div>
          </SettingsCard>
        );
      })}
    </>
  );
}
