import { Fragment, useEffect, useState } from "react";
import { Copy, Video } from "lucide-react";
import { conferenceProviderNames, type ConferenceLink } from "@pellory/contract";
import { shortenUrl } from "../../design/links";
import { IconButton, buttonClassName } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { SafeLink } from "../../host";
import { joinLabel, joinPhase } from "../views/JoinButton";
import { copyToClipboard } from "./copy";
import { callStatusText } from "./videoCall";

export interface VideoCallBlockProps {
  link: ConferenceLink;
  startMs: number;
  endMs: number;
  allDay: boolean;
  cancelled: boolean;
  timeOfDay: (ms: number) => string;
}

const genericProviders = new Set(["zoom", "teams", "meet", "other"]);

/** The meeting of an event: join, copy, and where the meeting stands. */
export function VideoCallBlock({ link, startMs, endMs, allDay, cancelled, timeOfDay }: VideoCallBlockProps) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(timer);
  }, []);
  const phase = joinPhase(now, startMs, endMs);
  const offered = !cancelled && (allDay || phase === "soon" || phase === "live");
  const status = cancelled ? "Cancelled" : allDay ? null : callStatusText(phase, now, startMs, endMs, timeOfDay);
  const parts = [
    status,
    genericProviders.has(link.provider) ? null : conferenceProviderNames[link.provider],
  ].filter((p): p is string => Boolean(p));

  const copy = () => copyToClipboard(link.url, { tone: "success", title: "Meeting link copied" }, "Couldn't copy the link");

  return (
    <section aria-label="Video call" className="flex flex-col gap-2 rounded-card border border-border p-3">
      <div className="flex items-center gap-2">
        <SafeLink
          href={link.url}
          className={classNames(buttonClassName(offered ? "primary" : "secondary", "md"), "flex-1", !cancelled && phase === "live" && "ring-2 ring-success")}
        >
          <Video size={16} aria-hidden />
          {joinLabel(link.url)}
        </SafeLink>
        <IconButton icon={Copy} aria-label="Copy meeting link" tooltip="Copy meeting link" onPress={() => void copy()} />
      </div>
      <p className="flex flex-wrap items-center gap-1 text-xs text-fg-muted">
        {!cancelled && phase === "live" ? <span aria-hidden className="size-2 rounded-full bg-success" /> : null}
        {parts.map((part) => (
          <Fragment key={part}>
            <span>{part}</span>
            <span aria-hidden>·</span>
          </Fragment>
        ))}
        <span title={link.url}>{shortenUrl(link.url, 64)}</span>
      </p>
    </section>
  );
}
