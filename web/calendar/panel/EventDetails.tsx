import type { ReactNode } from "react";
import { CalendarDays, Lock, MapPin, Repeat, Trash2, Users } from "lucide-react";
import { findConferenceLink, type CalendarItem, type EventView } from "@pellory/contract";
import { providerNames } from "../../design/messages";
import type { PaletteHue } from "../../design/tokens/palette";
import { Badge, Button, CalendarDot, IconButton, Tooltip, TooltipTrigger } from "../../design/ui";
import { htmlToText } from "../../design/links";
import { LinkifiedText } from "../../host";
import { eventDisplayTitle } from "../actions";
import { ruleText } from "../form";
import { eventSpanText, formatTime } from "../time";
import { GuestsList } from "./GuestsList";
import { actionBlockedReason, descriptionRuns, eventStatusLine, guestsWithOrganizer } from "./model";
import { VideoCallBlock } from "./VideoCallBlock";

export interface EventDetailsProps {
  event: EventView;
  calendar: CalendarItem | undefined;
  hue: PaletteHue;
  principalName: string;
  userId: string;
  timeZone: string;
  locale: string;
  onEdit: () => void;
  onDelete: () => void;
  onDuplicate: () => void;
  footer?: ReactNode;
}

function Row({ icon: Icon, label, children }: { icon: typeof MapPin; label: string; children: ReactNode }) {
  return (
    <div className="flex items-start gap-3 text-sm">
      <Icon size={16} aria-hidden className="mt-0.5 shrink-0 text-fg-muted" />
      <span className="sr-only">{label}</span>
      <div className="min-w-0 flex-1 break-words">{children}</div>
    </div>
  );
}

function Description({ text }: { text: string }) {
  const runs = descriptionRuns(text);
  const linkClassName = "text-accent underline underline-offset-2";
  return (
    <p className="whitespace-pre-line text-sm break-words text-fg">
      {runs.length === 1 ? (
        <LinkifiedText text={text} shorten linkClassName={linkClassName} />
      ) : (
        runs.map((run, i) => (
          <span key={i} className="block [contain-intrinsic-size:auto_60rem] [content-visibility:auto]">
            <LinkifiedText text={run} shorten linkClassName={linkClassName} />
          </span>
        ))
      )}
    </p>
  );
}

/** Everything the viewer may know about one event, and what they may do with it. */
export function EventDetails({ event, calendar, hue, principalName, userId, timeZone, locale, onEdit, onDelete, onDuplicate, footer }: EventDetailsProps) {
  const full = event.redaction === "full" ? event : null;
  const status = eventStatusLine(event, userId);
  const link = full ? findConferenceLink(full) : null;
  const canEdit = event.capabilities.update;
  const canDelete = event.capabilities.delete;
  const editReason = canEdit ? null : actionBlockedReason(event, calendar, "edit");
  const deleteReason = canDelete ? null : actionBlockedReason(event, calendar, "delete");
  const repeats =
    event.redaction !== "busy" && event.rrule
      ? ruleText(event.rrule, locale)
      : event.recurrenceMasterId
        ? "Part of a repeating series"
        : "Does not repeat";
  const guests = full ? guestsWithOrganizer(full.attendees, full.organizer) : [];
  const description = full?.description ? htmlToText(full.description) : "";

  return (
    <div className="flex flex-col gap-4 p-4">
      <div className="flex gap-3">
        <span aria-hidden data-cal-hue={hue} className="w-1 shrink-0 rounded-full bg-event-solid" />
        <div className="flex min-w-0 flex-col gap-1">
          <h3 className="text-lg font-semibold break-words text-fg">{eventDisplayTitle(event)}</h3>
          <p className="text-sm text-fg-muted">{eventSpanText(event, timeZone, locale)}</p>
          {status ? <p className="text-sm text-fg-muted">{status}</p> : null}
        </div>
      </div>
      {link ? (
        <VideoCallBlock
          link={link}
          startMs={Date.parse(event.start)}
          endMs={Date.parse(event.end)}
          allDay={event.allDay}
          cancelled={event.status === "cancelled"}
          timeOfDay={(ms) => formatTime(ms, timeZone, locale)}
        />
      ) : null}
      <div className="flex flex-col gap-3">
        <Row icon={CalendarDays} label="Calendar">
          <span className="inline-flex flex-wrap items-center gap-1.5">
            <CalendarDot hue={hue} size="sm" />
            {principalName} › {providerNames[event.provider]} › {calendar?.name ?? "Calendar"}
            <Badge variant="outline">{providerNames[event.provider]}</Badge>
          </span>
        </Row>
        {full?.location ? (
          <Row icon={MapPin} label="Location">
            <LinkifiedText text={full.location} shorten linkClassName="text-accent underline underline-offset-2" />
          </Row>
        ) : null}
        {full && guests.length === 0 ? (
          <Row icon={Users} label="Guests">
            No guests
          </Row>
        ) : null}
        <Row icon={Repeat} label="Repeats">
          {repeats}
        </Row>
        {event.readOnly && editReason ? (
          <Row icon={Lock} label="Access">
            {editReason}
          </Row>
        ) : null}
      </div>
      <GuestsList guests={guests} />
      {description ? <Description text={description} /> : null}
      <div className="flex flex-wrap items-center gap-2">
        {editReason ? (
          <TooltipTrigger>
            <Button variant="primary" isDisabled onPress={onEdit}>
              Edit
            </Button>
            <Tooltip>{editReason}</Tooltip>
          </TooltipTrigger>
        ) : (
          <Button variant="primary" onPress={onEdit}>
            Edit
          </Button>
        )}
        <Button isDisabled={event.redaction === "busy"} onPress={onDuplicate}>
          Duplicate
        </Button>
        <IconButton
          icon={Trash2}
          aria-label={deleteReason ? `Delete (unavailable: ${deleteReason})` : "Delete"}
          tooltip={deleteReason ?? "Delete"}
          shortcut={deleteReason ? undefined : "⌫"}
          isDisabled={!canDelete}
          onPress={onDelete}
        />
      </div>
      {canEdit && deleteReason ? <p className="text-sm text-fg-muted">{deleteReason}</p> : null}
      {event.capabilities.mode === "propose" ? <p className="text-sm text-fg-muted">Changes you make are sent to {principalName} for approval.</p> : null}
      {footer}
    </div>
  );
}
