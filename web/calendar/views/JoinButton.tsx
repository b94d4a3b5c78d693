import { useEffect, useState } from "react";
import { Video } from "lucide-react";
import { Button as AriaButton } from "react-aria-components";
import { parseConferenceUrl, detectConferenceProvider } from "@pellory/contract";
import { classNames } from "../../design/ui/classes";
import { Tooltip, TooltipTrigger } from "../../design/ui/Tooltip";
import type { ItemPlacement } from "./context";

export type JoinPhase = "upcoming" | "soon" | "live" | "ended";

const SOON_MS = 600_000;

/** A meeting lasts at least a minute. */
export function effectiveEnd(startMs: number, endMs: number): number {
  return Math.max(endMs, startMs + 60_000);
}

export function joinPhase(nowMs: number, startMs: number, endMs: number): JoinPhase {
  if (nowMs >= effectiveEnd(startMs, endMs)) return "ended";
  if (nowMs >= startMs) return "live";
  if (nowMs >= startMs - SOON_MS) return "soon";
  return "upcoming";
}

function nextBoundary(nowMs: number, startMs: number, endMs: number): number | null {
  const next = [startMs - SOON_MS, startMs, effectiveEnd(startMs, endMs)].find((t) => t > nowMs);
  return next ?? null;
}

export function joinLabel(url: string): string {
  switch (detectConferenceProvider(url)) {
    case "zoom":
      return "Join Zoom meeting";
    case "teams":
      return "Join Teams meeting";
    case "meet":
      return "Join Google Meet";
    default:
      return "Join video call";
  }
}

export interface JoinButtonProps {
  url: string;
  title: string;
  start: string;
  end: string;
  placement: ItemPlacement;
  onJoin: (url: string) => void;
}

/** The grid's join action: shown from ten minutes before a call until it ends. */
export function JoinButton({ url, title, start, end, placement, onJoin }: JoinButtonProps) {
  const startMs = Date.parse(start);
  const endMs = Date.parse(end);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const next = nextBoundary(now, startMs, endMs);
    if (next === null) return;
    const delay = Math.min(next - now + 250, 6 * 3_600_000);
    const id = setTimeout(() => setNow(Date.now()), delay);
    return () => clearTimeout(id);
  }, [now, startMs, endMs]);
  const phase = joinPhase(now, startMs, endMs);
  // Only a well-formed web address of a meeting is ever opened.
  if ((phase !== "soon" && phase !== "live") || !parseConferenceUrl(url)) return null;
  const label = joinLabel(url);
  return (
    <TooltipTrigger delay={300}>
      <AriaButton
        excludeFromTabOrder
        aria-label={`${label}: ${title}`}
        onPress={() => onJoin(url)}
        className={classNames(
          "grid place-items-center rounded-full bg-success-solid text-on-success-solid shadow-1 outline-none data-hovered:brightness-110",
          placement === "agenda" ? "h-7 w-7" : "h-5 w-5",
        )}
      >
        <Video size={placement === "agenda" ? 14 : 11} aria-hidden />
      </AriaButton>
      <Tooltip>{label}</Tooltip>
    </TooltipTrigger>
  );
}
