// One benchmark run per page load: ?lib=pellory|reference&view=week|month&n=N.
// It records the time from the render call to the first painted frame, then scrolls the
// view and records the frame intervals.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../design/styles";
import { ThemeProvider } from "../../../design/theme";
import { Button } from "../../../design/ui/Button";
import { CalendarSurface } from "../CalendarSurface";
import type { GridEvent } from "../gridEvent";
import { eventSet, type BenchEvent } from "./events";

const params = new URLSearchParams(location.search);
const lib = params.get("lib") ?? "pellory";
const view = (params.get("view") ?? "week") as "week" | "month";
const n = Number(params.get("n") ?? "2000");
const zone = "Europe/Berlin";
const week = { start: "2026-03-02", days: 7 };
const month = { start: "2026-02-23", days: 42 };
const range = view === "week" ? week : month;
const events = eventSet(n, range.start, range.days, 1);

declare global {
  interface Window {
    __bench?: { firstRenderMs: number; itemsAtFirstRender: number; itemsAfterScroll: number; frames: number[]; done: boolean };
  }
}

function toItem(e: BenchEvent): GridEvent {
  return {
    id: e.id, calendarId: "cal", principalId: "p", allDay: e.allDay, start: e.start, end: e.end, title: e.title,
    status: "confirmed", visibility: "full", readOnly: false,
  };
}

function PelloryView() {
  const [items] = useState(() => events.map(toItem));
  return (
    <ThemeProvider theme="light">
      <CalendarSurface
        view={view}
        range={range}
        timeZone={zone}
        events={items}
        density="comfortable"
        capabilities={() => ({ move: true, resize: true, open: true })}
        colorFor={() => ({ kind: "calendar", hue: "blue" })}
        weekStartsOn={1}
        now={Date.parse("2026-03-04T09:00:00Z")}
      />
    </ThemeProvider>
  );
}

async function referenceView() {
  const [{ Calendar, momentLocalizer }, moment] = await Promise.all([import("react-big-calendar"), import("moment")]);
  await import("react-big-calendar/lib/css/react-big-calendar.css");
  const localizer = momentLocalizer(moment.default);
  const rbcEvents = events.map((e) => ({
    id: e.id,
    title: e.title,
    allDay: e.allDay,
    start: e.allDay ? new Date(`${e.start}T00:00:00`) : new Date(e.start),
    end: e.allDay ? new Date(`${e.end}T00:00:00`) : new Date(e.end),
  }));
  return function Reference() {
    return (
      <div style={{ height: "100%" }}>
        <Calendar
          localizer={localizer}
          events={rbcEvents}
          defaultView={view}
          views={["week", "month"]}
          defaultDate={new Date("2026-03-04T12:00:00")}
          toolbar={false}
          scrollToTime={new Date("2026-03-04T07:00:00")}
        />
      </div>
    );
  };
}

/**
 * The app shell's own buttons are on the page before any calendar: the first pressable
 * control adds the press style sheet, which restyles the whole document once. Both
 * libraries run after one design-system button has come and gone.
 */
async function shellControlsMounted(): Promise<void> {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  root.render(<Button>Today</Button>);
  await nextFrame();
  await nextFrame();
  root.unmount();
  host.remove();
  await nextFrame();
}

function nextFrame(): Promise<number> {
  return new Promise((resolve) => requestAnimationFrame((t) => resolve(t)));
}

async function measureScroll(el: HTMLElement): Promise<number[]> {
  const frames: number[] = [];
  let last = await nextFrame();
  const steps = 60;
  const vertical = el.scrollHeight > el.clientHeight + 10;
  for (let i = 0; i < steps; i++) {
    if (vertical) el.scrollTop = ((i % 30) / 30) * (el.scrollHeight - el.clientHeight);
    else el.scrollLeft = ((i % 2) * el.clientWidth) / 4;
    const t = await nextFrame();
    frames.push(t - last);
    last = t;
  }
  return frames;
}

async function run() {
  // In the app the shell has themed the document and its text has loaded the font long
  // before a calendar draws; without this both arrive after the first frame and every
  // element of either library is styled and laid out a second time.
  document.documentElement.dataset.theme = "light";
  document.documentElement.style.colorScheme = "light";
  await document.fonts.load('500 12px "Inter Variable"', "Aa0:–");
  await shellControlsMounted();
  // Month grids fit the window; a tall page makes both scroll the same way.
  if (view === "month") (document.getElementById("root") as HTMLElement).style.height = "2400px";
  const root = createRoot(document.getElementById("root") as HTMLElement);
  const Component = lib === "reference" ? await referenceView() : PelloryView;
  const start = performance.now();
  root.render(
    <StrictMode>
      <Component />
    </StrictMode>,
  );
  await nextFrame();
  await nextFrame();
  const firstRenderMs = performance.now() - start;
  // Both libraries' event elements, to show whether a library defers drawing some of them.
  const itemSelector = "[data-event-key], .rbc-event";
  const itemsAtFirstRender = document.querySelectorAll(itemSelector).length;
  // Let measured layouts (month rows from the window height) settle before scrolling.
  await new Promise((r) => setTimeout(r, 1500));
  const scroller =
    view === "month"
      ? document.scrollingElement as HTMLElement
      : lib === "reference"
        ? (document.querySelector(".rbc-time-content") as HTMLElement)
        : (document.querySelector('[data-testid="time-grid"]') as HTMLElement);
  const frames = scroller ? await measureScroll(scroller) : [];
  window.__bench = { firstRenderMs, itemsAtFirstRender, itemsAfterScroll: document.querySelectorAll(itemSelector).length, frames, done: true };
}

void run();
