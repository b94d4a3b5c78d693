import { Check, Copy, Users } from "lucide-react";
import { personHue } from "@pellory/contract";
import { mailtoUrl } from "../../design/links";
import { nearestPaletteHue } from "../../design/tokens/colour";
import { Avatar, Badge, IconButton } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { SafeLink } from "../../host";
import { copyToClipboard } from "./copy";
import { guestSummary, responseLabels, type GuestView } from "./model";

const responseTone: Record<GuestView["response"], string> = {
  accepted: "text-success",
  declined: "text-danger",
  tentative: "text-warning",
  needs_action: "text-fg-muted",
};

function nameOf(guest: GuestView): string {
  return guest.name?.trim() || guest.email;
}

function mailTooltip(guest: GuestView): string {
  const who = guest.name?.trim() ? `${guest.name.trim()} <${guest.email}>` : guest.email;
  return [who, responseLabels[guest.response], guest.isOrganizer ? "Organizer" : null, guest.isOptional ? "Optional" : null].filter(Boolean).join(" · ");
}

function MailLink({ guest, children }: { guest: GuestView; children: string }) {
  const href = mailtoUrl(guest.email);
  if (href === null) return <span>{children}</span>;
  return (
    <SafeLink href={href} title={mailTooltip(guest)} className="truncate text-accent hover:underline">
      {children}
    </SafeLink>
  );
}

function Response({ guest, withLabel }: { guest: GuestView; withLabel: boolean }) {
  const label = responseLabels[guest.response];
  return (
    <span className={classNames("inline-flex items-center gap-1 text-xs", responseTone[guest.response])}>
      {guest.response === "accepted" ? <Check size={12} aria-hidden /> : null}
      {withLabel ? label : <span className="sr-only">{label}</span>}
    </span>
  );
}

function Badges({ guest }: { guest: GuestView }) {
  return (
    <>
      {guest.isOrganizer ? <Badge variant="outline">Organizer</Badge> : null}
      {guest.isOptional ? <Badge variant="outline">Optional</Badge> : null}
    </>
  );
}

function copyAddress(email: string) {
  return copyToClipboard(email, { tone: "success", title: "E-mail address copied", description: email }, "Couldn't copy the address");
}

/** The guests of an event with their answers; nothing when there are none. */
export function GuestsList({ guests }: { guests: readonly GuestView[] }) {
  if (guests.length === 0) return null;
  const compact = guests.length > 8;
  const [first, ...rest] = guestSummary(guests).split(" · ");
  return (
    <div className="flex flex-col gap-2">
      <p className="flex flex-wrap items-center gap-x-2 text-sm">
        <Users size={16} aria-hidden className="text-fg-muted" />
        <span className="font-semibold whitespace-nowrap">{first}</span>
        {rest.length ? <span className="text-fg-muted">{rest.join(" · ")}</span> : null}
      </p>
      <ul aria-label="Guests" className={classNames("flex flex-col", compact ? "gap-1" : "gap-2")}>
        {guests.map((guest) => {
          const name = nameOf(guest);
          const named = Boolean(guest.name?.trim());
          const you = guest.isSelf ? <span className="text-fg-muted"> (you)</span> : null;
          return (
            // A long list's rows are laid out only when scrolled near.
            <li
              key={guest.email}
              className={classNames("flex items-center gap-2 text-sm", compact && "[contain-intrinsic-size:auto_1.25rem] [content-visibility:auto]")}
            >
              <Avatar name={name} hue={nearestPaletteHue(personHue({ email: guest.email }))} size={compact ? "xs" : "sm"} decorative />
              {compact ? (
                <>
                  <span className="flex min-w-0 flex-1 items-center gap-1">
                    <MailLink guest={guest}>{name}</MailLink>
                    {you}
                    <Badges guest={guest} />
                  </span>
                  <Response guest={guest} withLabel={false} />
                </>
              ) : (
                <>
                  <span className="flex min-w-0 flex-1 flex-col">
                    <span className="flex items-center gap-1">
                      {named ? <span className="truncate">{name}</span> : <MailLink guest={guest}>{name}</MailLink>}
                      {you}
                      {named ? <span className="ml-auto"><Response guest={guest} withLabel /></span> : null}
                    </span>
                    <span className="flex items-center gap-1 text-xs text-fg-muted">
                      {named ? <MailLink guest={guest}>{guest.email}</MailLink> : <Response guest={guest} withLabel />}
                      <Badges guest={guest} />
                    </span>
                  </span>
                  <IconButton
                    icon={Copy}
                    size="sm"
                    aria-label={`Copy ${name}'s e-mail address`}
                    tooltip="Copy e-mail address"
                    onPress={() => void copyAddress(guest.email)}
                  />
                </>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
