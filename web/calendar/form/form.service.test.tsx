// @vitest-environment happy-dom
// A filled form goes to the stand-in as a draft or a patch, and the event the service then holds
// reads back into the same form; the panel's event query retries only what never got an answer.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { EventView } from "@pellory/contract";
import { TRPCProvider } from "../../data/api/binding";
import type { ApiClient } from "../../data/api/client";
import { useEventView } from "../../data/api/hooks/calendars";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { signedIn, testQueryClient, until, type Seed } from "../../data/events/testing";
import { draftFromForm, formFromEvent, patchFromForm, type EventForm } from "./model";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const ZONE = "America/Chicago";
let svc: StandInProcess;
let api: ApiClient;
let seed: Seed;
let alex: string;

beforeAll(async () => {
  svc = await startStandInForPage();
  ({ api, seed } = await signedIn(svc, "alex@pellory.test"));
  alex = seed.users.alex!.id;
}, 60_000);
afterAll(async () => { await svc?.stop(); });
afterEach(async () => { await svc.control("faults", undefined, "DELETE"); });

const read = (instanceId: string) => api.events.get.query({ principalId: alex as never, instanceId: instanceId as never });

async function findInWeek(title: string): Promise<EventView> {
  const all = await api.events.week.query({ principalId: alex as never, from: "2026-03-02T06:00:00.000Z", to: "2026-03-09T06:00:00.000Z" });
  const found = all.find((v) => "title" in v && v.title === title);
  if (!found) throw new Error(`no "${title}" in the seeded week`);
  return found;
}

/** The first instance of an event the stand-in holds. */
async function instanceOf(eventId: string): Promise<EventView> {
  const all = await api.events.week.query({ principalId: alex as never, from: "2026-03-01T00:00:00.000Z", to: "2026-04-14T00:00:00.000Z" });
  const found = all.find((v) => v.eventId === eventId);
  if (!found) throw new Error(`event ${eventId} is not in the five weeks from March 1`);
  return read(found.instanceId);
}

function baseForm(): EventForm {
  return {
    title: "Budget review", calendarId: seed.calendars.work!, allDay: false,
    startDate: "2026-03-10", startTime: "14:00", endDate: "2026-03-10", endTime: "15:30", timeZone: ZONE,
    location: "", description: "", attendees: [], repeat: "none", customRule: "", ruleEnding: "",
  };
}

describe("a new event from the form", () => {
  const rows: [string, Partial<EventForm>][] = [
    ["timed, with a place, notes, two guests and a weekly repeat",
      { location: "Room 4B", description: "Bring the numbers.\nSecond line.", attendees: ["sam@pellory.test", "lee@pellory.test"], repeat: "weekly" }],
    ["all day over three days", { allDay: true, startDate: "2026-03-11", endDate: "2026-03-13", startTime: "09:00", endTime: "10:00" }],
    ["a custom rule with an ending", { repeat: "custom", customRule: "FREQ=MONTHLY;BYDAY=-1FR;COUNT=5", startDate: "2026-03-27", endDate: "2026-03-27" }],
    ["in another zone than the user's", { timeZone: "Asia/Kathmandu", startTime: "09:15", endTime: "10:00" }],
    ["crossing midnight", { startTime: "23:30", endDate: "2026-03-11", endTime: "00:30" }],
  ];

  it.each(rows)("%s reads back as it was filled", async (_name, change) => {
    const form = { ...baseForm(), ...change };
    const result = await api.write.create.mutate({
      principalId: alex as never, clientRequestId: crypto.randomUUID() as never, calendarId: form.calendarId as never, draft: draftFromForm(form),
    });
    expect(result.kind).toBe("applied");
    if (result.kind !== "applied") return;
    const stored = await instanceOf(result.eventId);
    const back = formFromEvent(stored, ZONE);
    // A custom rule keeps its ending inside the rule text; the form splits it out.
    expect({ ...back, ruleEnding: "" }).toEqual({ ...form, ruleEnding: "" });
    if (form.attendees.length > 0) {
      expect(stored.redaction === "full" && stored.attendees.filter((a) => !a.isSelf).map((a) => [a.email, a.response]))
        .toEqual(form.attendees.map((e) => [e, "needs_action"]));
    }
  });
});

describe("an edit from the form", () => {
  it("sends only what changed, and adding a guest keeps every other guest's answer", async () => {
    const before = await read((await findInWeek("Quarterly planning")).instanceId);
    if (before.redaction !== "full") throw new Error("the owner sees the whole event");
    const answers = before.attendees.map((a) => [a.email, a.name, a.isOptional, a.response]);
    const initial = formFromEvent(before, ZONE);
    const edited: EventForm = { ...initial, title: "Quarterly planning (moved)", startTime: "13:00", endTime: "15:00", attendees: [...initial.attendees, "new.guest@pellory.test"] };
    const patch = patchFromForm(initial, edited, before);
    expect(Object.keys(patch ?? {}).sort()).toEqual(["attendees", "end", "start", "title"]);

    const result = await api.write.update.mutate({
      principalId: alex as never, clientRequestId: crypto.randomUUID() as never, eventId: before.eventId as never,
      instanceId: null, scope: "series", baseEtag: before.etag, patch: patch!,
    });
    expect(result.kind).toBe("applied");
    const after = await read((await findInWeek("Quarterly planning (moved)")).instanceId);
    expect(formFromEvent(after, ZONE)).toEqual(edited);
    if (after.redaction !== "full") throw new Error("the owner sees the whole event");
    expect(after.attendees.map((a) => [a.email, a.name, a.isOptional, a.response]))
      .toEqual([...answers, ["new.guest@pellory.test", null, false, "needs_action"]]);
  });

  it("an untouched form sends nothing", async () => {
    const view = await read((await findInWeek("Lunch with Sam")).instanceId);
    const form = formFromEvent(view, ZONE);
    expect(patchFromForm(form, { ...form, title: ` ${form.title} ` }, view)).toBeNull();
  });
});

describe("the open event's query", () => {
  let root: Root | null = null;
  let qc: QueryClient;
  let state: { status: string; failures: number } = { status: "", failures: 0 };

  function Probe({ instanceId }: { instanceId: string }) {
    const q = useEventView(alex, instanceId);
    state = { status: q.status, failures: q.failureCount };
    return null;
  }

  afterEach(() => {
    act(() => root?.unmount());
    root = null;
    qc?.clear();
  });

  const rows: [string, Record<string, unknown>, number][] = [
    ["404", { code: "NOT_FOUND", message: "No such event" }, 1],
    ["500", { code: "INTERNAL_SERVER_ERROR", message: "Broken" }, 1],
    ["a dropped connection", { drop: true }, 3],
  ];

  it.each(rows)("answered %s, is asked as often as the retry rule says", async (_name, fault, asked) => {
    const instanceId = (await findInWeek("Design review")).instanceId;
    await svc.control("faults", { target: "events.get", ...fault });
    qc = testQueryClient();
    // The hook's own retry rule decides; only its wait between tries is shortened here.
    qc.setDefaultOptions({ queries: { ...qc.getDefaultOptions().queries, retryDelay: 10 } });
    const host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(
      <QueryClientProvider client={qc}>
        <TRPCProvider trpcClient={api} queryClient={qc}><Probe instanceId={instanceId} /></TRPCProvider>
      </QueryClientProvider>,
    ));
    await until(() => state.status === "error", "the event query to fail");
    const faults = (await svc.control("faults")).faults as { target: string; hits: number }[];
    expect(faults.find((f) => f.target === "events.get")?.hits).toBe(asked);
    expect(state.failures).toBe(asked);
    host.remove();
  });
});
