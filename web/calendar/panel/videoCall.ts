import { effectiveEnd, type JoinPhase } from "../views/JoinButton";

/** What the video-call block says about the meeting's phase; null before it is near. */
export function callStatusText(phase: JoinPhase, nowMs: number, startMs: number, endMs: number, timeOfDay: (ms: number) => string): string | null {
  switch (phase) {
    case "soon": {
      const minutes = Math.ceil((startMs - nowMs) / 60_000);
      return minutes <= 1 ? "Starting now" : `Starts in ${minutes} min`;
    }
    case "live":
      return `In progress · until ${timeOfDay(effectiveEnd(startMs, endMs))}`;
    case "ended":
      return "Ended";
    case "upcoming":
      return null;
  }
}
