import { periodRange, periodTitle, viewInfo } from "../../calendar/time";
import { useShell } from "../shell/context";

/**
 * The calendar route's page. The grid views are a screen of their own; until they are in the
 * build this frame holds their place and says so, with the period it would show.
 */
export function CalendarRoute() {
  const { location, weekStartsOn, locale } = useShell();
  const title = periodTitle(location, periodRange(location, weekStartsOn), locale);
  return (
    <section
      aria-label={`${viewInfo[location.view].label} calendar`}
      data-testid="calendar-frame"
      data-view={location.view}
      data-anchor={location.anchor}
      className="flex h-full flex-col items-center justify-center gap-1 p-6 text-center"
    >
      <p className="font-medium">{title}</p>
      <p className="text-sm text-fg-muted">The calendar grid is not part of this build yet.</p>
    </section>
  );
}
