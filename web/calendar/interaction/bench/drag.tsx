// One drag benchmark page: ?lib=pellory|reference&n=N draws a week of N events, counts the
// page's React commits and records frame intervals and long frames while the script drags.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../design/styles";
import { ThemeProvider } from "../../../design/theme";
import { CalendarSurface } from "../../views/CalendarSurface";
import type { GridEvent } from "../../views/gridEvent";
import { eventSet, type BenchEvent } from "../../views/bench/events";

const params = new URLSearchParams(location.search);
const lib = params.get("lib") ?? "pellory";
const n = Number(params.get("n") ?? "2000");
const zone = "Europe/Berlin";
const week = { start: "2026-03-02", days: 7 };
// Timed events only: the reference library's all-day row grows without limit, and a hundred all-day
// events would push its time grid off screen before anything could be dragged.
const events = eventSet(Math.ceil(n / 0.9), week.start, week.days, 1).filter((e) => !e.allDay).slice(0, n);

export interface DragRecord {
  commits: number;
  frames: number[];
  longFrames: number;
  recording: boolean;
  ready: boolean;
}

declare global {
  interface Window {
    __drag?: DragRecord & { start: () => void; stop: () => void };
    __commits?: number;
  }
}

const record: DragRecord = { commits: 0, frames: [], longFrames: 0, recording: false, ready: false };
let commitsAtStart = 0;

function toItem(e: BenchEvent): GridEvent {
  return { id: e.id, calendarId: "cal", principalId: "p", allDay: e.allDay, start: e.start, end: e.end, title: e.title, status: "confirmed", visibility: "full", readOnly: false };
}

function PelloryView() {
  const [items] = useState(() => events.map(toItem));
  return (
    <ThemeProvider theme="light">
      <CalendarSurface
        view="week"
        range={week}
        timeZone={zone}
        events={items}
        density="comfortable"
        capabilities={() => ({ move: true, resize: true, open: true })}
        colorFor={() => ({ kind: "calendar", hue: "blue" })}
        onMove={() => {}}
        onCreate={() => {}}
        weekStartsOn={1}
        now={Date.parse("2026-03-04T09:00:00Z")}
      />
    </ThemeProvider>
  );
}

async function referenceView() {
  const [{ Calendar, momentLocalizer }, dnd, moment] = await Promise.all([
    import("react-big-calendar"), import("react-big-calendar/lib/addons/dragAndDrop"), import("moment"),
  ]);
  await import("react-big-calendar/lib/css/react-big-calendar.css");
  await import("react-big-calendar/lib/addons/dragAndDrop/styles.css");
  const localizer = momentLocalizer(moment.default);
  // The add-on is CommonJS: the bundler may hand its export over once or twice wrapped.
  const wrap = (dnd as unknown as { default: unknown }).default;
  const withDnd = (typeof wrap === "function" ? wrap : (wrap as { default: typeof dnd.default }).default) as typeof dnd.default;
  const DragCalendar = withDnd(Calendar);
  const rbcEvents = events.map((e) => ({
    id: e.id, title: e.title, allDay: e.allDay,
    start: e.allDay ? new Date(`${e.start}T00:00:00`) : new Date(e.start),
    end: e.allDay ? new Date(`${e.end}T00:00:00`) : new Date(e.end),
  }));
  return function Reference() {
    return (
      <div style={{ height: "100%" }}>
        <DragCalendar
          localizer={localizer}
          events={rbcEvents}
          defaultView="week"
          views={["week"]}
          defaultDate={new Date("2026-03-04T12:00:00")}
          toolbar={false}
          scrollToTime={new Date("2026-03-04T07:00:00")}
          onEventDrop={() => {}}
          resizable
        />
      </div>
    );
  };
}

function frameLoop() {
  let last = performance.now();
  const tick = (t: number) => {
    if (record.recording) {
      const d = t - last;
      record.frames.push(d);
      if (d > 50) record.longFrames += 1;
    }
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function run() {
  document.documentElement.dataset.theme = "light";
  await document.fonts.load('500 12px "Inter Variable"', "Aa0:–");
  const root = createRoot(document.getElementById("root") as HTMLElement);
  const Component = lib === "reference" ? await referenceView() : PelloryView;
  root.render(<Component />);
  frameLoop();
  window.__drag = Object.assign(record, {
    start: () => {
      commitsAtStart = window.__commits ?? 0;
      record.commits = 0;
      record.frames = [];
      record.longFrames = 0;
      record.recording = true;
    },
    stop: () => {
      record.recording = false;
      record.commits = (window.__commits ?? 0) - commitsAtStart;
    },
  });
  await new Promise((r) => setTimeout(r, 1500));
  record.ready = true;
}

void run();
