import { useState } from "react";
import { Globe } from "lucide-react";
import type { User } from "@pellory/contract";
import { errorMessage } from "../../design/messages/messages";
import { toast } from "../../design/toast/toast";
import { Button } from "../../design/ui/Button";
import { useUpdateProfile } from "./profile";
import { readUtcKept, writeUtcKept } from "./utcKept";
import { browserTimeZone, zoneDisplayName, zoneLabel, zonePromptChoice } from "./zones";

function moveFocusToMain(banner: HTMLElement | null): void {
  const active = document.activeElement;
  if (active === document.body || active === null || (banner !== null && banner.contains(active))) {
    document.getElementById("main")?.focus();
  }
}

export interface UtcPromptProps {
  user: User;
  locale: string;
}

/** Offers the browser's zone to an account that still shows times in UTC. */
export function UtcPrompt({ user, locale }: UtcPromptProps) {
  const [browserZone] = useState(browserTimeZone);
  const [kept, setKept] = useState(() => readUtcKept(user.id));
  const [banner, setBanner] = useState<HTMLElement | null>(null);
  const update = useUpdateProfile();
  const choice = zonePromptChoice(user, browserZone);
  if (kept || choice.kind !== "offer") return null;
  const zone = choice.zone;
  const name = zoneDisplayName(zone, locale);

  const useZone = () => {
    update.mutate(
      { timeZone: zone },
      {
        onSuccess: () => {
          toast({ title: `Times now show in ${name}`, tone: "success" });
          moveFocusToMain(banner);
        },
        onError: (error) => toast({ title: "Couldn't change the time zone", description: errorMessage(error), tone: "danger" }),
      },
    );
  };

  const keepUtc = () => {
    moveFocusToMain(banner);
    writeUtcKept(user.id);
    setKept(true);
    update.mutate({ timeZone: "Etc/UTC" }, { onError: () => undefined });
    toast({ title: "Times stay in UTC", description: "Change it any time in Settings → Account.", tone: "neutral" });
  };

  return (
    <section
      ref={setBanner}
      data-testid="time-zone-prompt"
      aria-label="Time zone"
      className="flex flex-wrap items-center gap-3 border-b border-border bg-accent-subtle px-4 py-2 text-sm text-accent-subtle-fg"
    >
      <Globe size={16} aria-hidden className="shrink-0" />
      <p className="min-w-0 flex-1">{`Your calendar shows times in UTC. Use ${zoneLabel(zone, locale)}?`}</p>
      <Button variant="primary" size="sm" isPending={update.isPending} onPress={useZone}>
        {`Use ${name}`}
      </Button>
      <Button variant="secondary" size="sm" isDisabled={update.isPending} onPress={keepUtc}>
        Keep UTC
      </Button>
    </section>
  );
}
