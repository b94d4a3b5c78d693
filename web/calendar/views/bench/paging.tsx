// Paging benchmark page: ?n=N events a week. The grid is driven as the calendar page drives it
// (the shown period with one period loaded either side, each week's events one stable array as
// the query cache keeps them); keys page, switch views and go to today. For every key it records
// the time from the key event to the second animation frame after the grid committed, and how
// many event elements the press added to the page.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../design/styles";
import { ThemeProvider } from "../../../design/theme";
import { Button } from "../../../design/ui/Button";
import { addDays, daysBetween } from "../../layout/dates";
import { isTimeGridView, periodRange, stepDays, stepPeriod, switchView, type CalendarLocation } from "../../time/views";
import type { DateRange } from "../../time/range";
import { CalendarSurface } from "../CalendarSurface";
import type { GridEvent } from "../gridEvent";
import { eventSet } from "./events";

const params = new URLSearchParams(location.search);
const perWeek = Number(params.get("n") ?? "200");
const zone = "Europe/Berlin";
const today = "2026-03-04";

export interface PagingRecord {
  key: string;
  ms: number;
  added: number;
  shown: number;
}

declare global {
  interface Window {
    __paging?: { records: PagingRecord[]; ready: boolean; location: CalendarLocation };
  }
}

// One array per week (Monday first), made once: the same objects come back for a week, as from the query cache.
const weeks = new Map<string, GridEvent[]>();
function weekEvents(monday: string): GridEvent[] {
  let list = weeks.get(monday);
  if (!list) {
    const seed = daysBetween("2026-01-05", monday) + 1000;
    list = eventSet(perWeek, monday, 7, 1, seed).map((e) => ({
      id: `${monday}-${e.id}`, calendarId: "cal", principalId: "p", allDay: e.allDay, start: e.start, end: e.end, title: e.title,
      status: "confirmed", visibility: "full", readOnly: false,
    }));
    weeks.set(monday, list);
  }
  return list;
}

function mondayOf(date: string): string {
  const weekday = (new Date(`${date}T12:00:00Z`).getUTCDay() + 6) % 7;
  return addDays(date, -weekday);
}

function loadedRange(loc: CalendarLocation, range: DateRange): DateRange {
  if (!isTimeGridView(loc.view)) return range;
  const step = stepDays(loc.view, range);
  return { start: addDays(range.start, -step), days: range.days + 2 * step };
}

const capabilities = () => ({ move: true, resize: true, open: true });
const colorFor = () => ({ kind: "calendar" as const, hue: "blue" as const });
const now = Date.parse("2026-03-04T09:00:00Z");

function Pager() {
  const [loc, setLoc] = useState<CalendarLocation>({ view: "week", anchor: today });
  const range = useMemo(() => periodRange(loc, 1), [loc]);
  const loaded = useMemo(() => loadedRange(loc, range), [loc, range]);
  const events = useMemo(() => {
    const out: GridEvent[] = [];
    const last = addDays(loaded.start, loaded.days - 1);
    for (let m = mondayOf(loaded.start); m <= last; m = addDays(m, 7)) out.push(...weekEvents(m));
    return out;
  }, [loaded]);
  const pending = useRef<{ key: string; at: number; added: number } | null>(null);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const at = e.timeStamp;
      setLoc((current) => {
        let next: CalendarLocation | null = null;
        if (e.key === "ArrowRight") next = stepPeriod(current, 1, 1);
        else if (e.key === "ArrowLeft") next = stepPeriod(current, -1, 1);
        else if (e.key === "t") next = { view: current.view, anchor: today };
        else if (e.key === "w") next = switchView(current, "week", today);
        else if (e.key === "m") next = switchView(current, "month", today);
        else if (e.key === "d") next = switchView(current, "day", today);
        if (next) pending.current = { key: e.key, at, added: 0 };
        return next ?? current;
      });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // Event elements the press put on the page.
  useEffect(() => {
    const observer = new MutationObserver((mutations) => {
      const p = pending.current;
      if (!p) return;
      for (const m of mutations) {
        for (const node of m.addedNodes) {
          if (!(node instanceof HTMLElement)) continue;
          p.added += (node.hasAttribute("data-event-key") ? 1 : 0) + node.querySelectorAll("[data-event-key]").length;
        }
      }
    });
    observer.observe(document.getElementById("root") as HTMLElement, { childList: true, subtree: true });
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    window.__paging = { records: window.__paging?.records ?? [], ready: true, location: loc };
    const p = pending.current;
    if (!p) return;
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const shown = document.querySelectorAll('[data-pane="current"] [data-event-key], [data-testid="month-grid"] [data-event-key]').length;
        window.__paging?.records.push({ key: p.key, ms: performance.now() - p.at, added: p.added, shown });
        pending.current = null;
      }),
    );
  }, [loc]);

  const onRangeChange = useCallback(
    (next: DateRange) => setLoc((current) => ({ view: current.view, anchor: addDays(current.anchor, daysBetween(periodRange(current, 1).start, next.start)) })),
    [],
  );

  return (
    <CalendarSurface
      view={loc.view}
      range={range}
      timeZone={zone}
      events={events}
      density="comfortable"
      capabilities={capabilities}
      colorFor={colorFor}
      onRangeChange={onRangeChange}
      weekStartsOn={1}
      now={now}
    />
  );
}

async function run() {
  document.documentElement.dataset.theme = "light";
  await document.fonts.load('500 12px "Inter Variable"', "Aa0:–");
  // The first pressable control restyles the document once, as the shell's buttons do before any calendar.
  const host = document.createElement("div");
  document.body.append(host);
  const probe = createRoot(host);
  probe.render(<Button>Today</Button>);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  probe.unmount();
  host.remove();
  createRoot(document.getElementById("root") as HTMLElement).render(
    <ThemeProvider theme="light">
      <Pager />
    </ThemeProvider>,
  );
}

void run();
