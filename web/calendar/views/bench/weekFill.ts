// Fills a stand-in with generated events, the same number in every week of a span, through its
// write path (`write.create`, fifty to a request), as the app's own creations arrive. The app
// paging benchmark uses it in Chromium, and the shell's (scripts/bench-paging) runs it as a command:
//   npx tsx calendar/views/bench/weekFill.ts --api URL --token T --principal ID --calendars A,B,C
//     --zone ZONE --from MONDAY --weeks W --per-week N
import { pathToFileURL } from "node:url";
import { addDays, daysBetween } from "../../layout/dates";
import { dayBounds } from "../../layout/days";
import { eventSet } from "./events";

export interface WeekFill {
  api: string;
  token: string;
  principalId: string;
  calendarIds: readonly string[];
  timeZone: string;
  /** The first week's Monday. */
  from: string;
  weeks: number;
  perWeek: number;
}

const BATCH = 50;
const IN_FLIGHT = 4;

type Draft = { title: string; start: object; end: object };

function weekDrafts(monday: string, fill: WeekFill): Draft[] {
  // The zone's offset at the week's start, so that the generated working hours are the user's.
  const offsetHours = (Date.parse(`${monday}T00:00:00Z`) - dayBounds(monday, fill.timeZone).startEpochMs) / 3_600_000;
  const seed = daysBetween("2026-01-05", monday) + 1000;
  return eventSet(fill.perWeek, monday, 7, offsetHours, seed).map((e) => ({
    title: e.title,
    start: e.allDay ? { date: e.start } : { instant: e.start, timeZone: fill.timeZone },
    end: e.allDay ? { date: e.end } : { instant: e.end, timeZone: fill.timeZone },
  }));
}

async function send(fill: WeekFill, drafts: Draft[], first: number): Promise<void> {
  const calls = drafts.map((draft, k) => ({
    principalId: fill.principalId,
    clientRequestId: crypto.randomUUID(),
    calendarId: fill.calendarIds[(first + k) % fill.calendarIds.length],
    draft,
  }));
  const answer = await fetch(`${fill.api}/api/trpc/${calls.map(() => "write.create").join(",")}?batch=1`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: `Bearer ${fill.token}` },
    body: JSON.stringify(Object.fromEntries(calls.map((c, k) => [String(k), c]))),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`write.create: ${answer.status} ${text.slice(0, 500)}`);
  const failed = (JSON.parse(text) as { error?: unknown }[]).find((r) => r.error);
  if (failed) throw new Error(`write.create: ${JSON.stringify(failed.error).slice(0, 500)}`);
}

/** Stores `perWeek` events in each of `weeks` weeks from `from`; returns how many were stored. */
export async function fillWeeks(fill: WeekFill): Promise<number> {
  const drafts: Draft[] = [];
  for (let w = 0; w < fill.weeks; w++) drafts.push(...weekDrafts(addDays(fill.from, 7 * w), fill));
  let next = 0;
  const worker = async () => {
    while (next < drafts.length) {
      const first = next;
      next += BATCH;
      await send(fill, drafts.slice(first, first + BATCH), first);
    }
  };
  await Promise.all(Array.from({ length: IN_FLIGHT }, worker));
  return drafts.length;
}

function option(name: string): string {
  const i = process.argv.indexOf(`--${name}`);
  const value = i > 0 ? process.argv[i + 1] : undefined;
  if (value === undefined) throw new Error(`--${name} is missing`);
  return value;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const stored = await fillWeeks({
    api: option("api"),
    token: option("token"),
    principalId: option("principal"),
    calendarIds: option("calendars").split(","),
    timeZone: option("zone"),
    from: option("from"),
    weeks: Number(option("weeks")),
    perWeek: Number(option("per-week")),
  });
  console.log(`stored ${stored} events`);
}
