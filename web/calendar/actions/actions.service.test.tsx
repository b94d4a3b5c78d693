// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, QueryObserver, type QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { EventDraft, EventView, RecurrenceScope, WriteResult } from "@pellory/contract";
import { TRPCProvider } from "../../data/api/binding";
import type { ApiClient } from "../../data/api/client";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { weekQueryOptions } from "../../data/events";
import { signedIn, testQueryClient, until, type Seed } from "../../data/events/testing";
import { toastQueue, type ToastContent } from "../../design/toast";
import { EventActionsProvider, useEventActions, type EventActions, type EventActionsProviderProps } from "./EventActionsProvider";
import { useConflicts, useScopePrompt, useUndoStack } from "./stores";

// The provider's mutations settle on their own time, outside any act() scope.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const ZONE = "America/Chicago";
const WEEK = "2026-03-02";
const HOUR = 3_600_000;

let svc: StandInProcess;
let api: ApiClient;
let seed: Seed;
let qc: QueryClient;
let root: Root | null = null;
let host: HTMLElement;
let stops: (() => void)[] = [];
let actions: EventActions;

beforeAll(async () => {
  svc = await startStandInForPage();
}, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
});
afterEach(async () => {
  act(() => root?.unmount());
  root = null;
  host.remove();
  for (const s of stops) s();
  stops = [];
  qc?.clear();
  for (const t of [...toastQueue.visibleToasts]) toastQueue.close(t.key);
  useUndoStack.getState().clear();
  useScopePrompt.getState().answer(null);
  useConflicts.setState({ byInstance: new Map() });
  await svc.control("faults", undefined, "DELETE");
});

function Probe() {
  actions = useEventActions();
  return null;
}

/** Signs in, loads the week the events are in, and mounts the provider for the principal. */
async function mount(email: string, principalOf: (seed: Seed) => EventActionsProviderProps["principal"]): Promise<void> {
  ({ api, seed } = await signedIn(svc, email));
  const principal = principalOf(seed);
  qc = testQueryClient();
  const calendars = new Map((await api.calendars.list.query({ principalId: principal.userId as never })).map((c) => [c.id, c]));
  const options = weekQueryOptions(api, principal.userId, null, WEEK, ZONE);
  const observer = new QueryObserver(qc, options);
  stops.push(observer.subscribe(() => {}));
  await until(() => observer.getCurrentResult().isSuccess, "the week");
  root = createRoot(host);
  act(() => root!.render(
    <QueryClientProvider client={qc}>
      <TRPCProvider trpcClient={api} queryClient={qc}>
        <EventActionsProvider principal={principal} setId={null} userTimeZone={ZONE} calendars={calendars}><Probe /></EventActionsProvider>
      </TRPCProvider>
    </QueryClientProvider>,
  ));
}

const alexAsSelf = (s: Seed) => ({ userId: s.users.alex!.id as never, kind: "self" as const, displayName: "Alex Morgan" });

async function view(principalId: string, title: string, date?: string): Promise<EventView> {
  const { from, to } = { from: "2026-03-02T06:00:00.000Z", to: "2026-03-16T05:00:00.000Z" };
  const all = await api.events.week.query({ principalId: principalId as never, from, to });
  const found = all.find((v) => "title" in v && v.title === title && (!date || v.start.startsWith(date)));
  if (!found) throw new Error(`no ${title} on ${date}`);
  return found;
}
const stored = (principalId: string, instanceId: string) => api.events.get.query({ principalId: principalId as never, instanceId: instanceId as never });
const auditOf = async (principalId: string, eventId: string) =>
  (await api.audit.list.query({ principalId: principalId as never, targetType: "event", targetId: eventId, limit: 20 })).items;

interface LoggedWrite { procedure: string; input: any; result: WriteResult | null; scripted: boolean }
const writes = async (): Promise<LoggedWrite[]> => (await svc.control("writes")).writes;
async function sentProcedures(): Promise<string[]> {
  const reqs = (await svc.control("requests")).requests as { procedures?: string[] }[];
  return reqs.flatMap((r) => r.procedures ?? []).filter((p) => p.startsWith("write.") || p === "proposals.withdraw");
}
async function clearLogs() {
  await svc.control("writes", undefined, "DELETE");
  await svc.control("requests", undefined, "DELETE");
}

const shown = () => toastQueue.visibleToasts.map((t) => t.content);
const newest = (): ToastContent | undefined => shown()[0];
const summary = (t: ToastContent | undefined) => t && { title: t.title, description: t.description, tone: t.tone, undo: t.action?.label === "Undo" };

/** Answers the scope question the action asks, when it asks one. */
async function answering<T>(run: Promise<T>, scope: RecurrenceScope | null, asks: boolean): Promise<T> {
  if (asks) {
    await until(() => useScopePrompt.getState().request !== null, "the scope question");
    act(() => useScopePrompt.getState().answer(scope));
  }
  return run;
}

type Answer = "applied" | "queued" | "proposal" | "conflict" | "CONFLICT error" | "500" | "dropped connection";
type Action = "update" | "move" | "delete";

const errorFaults: Partial<Record<Answer, Record<string, unknown>>> = {
  "CONFLICT error": { code: "CONFLICT", message: "The event changed meanwhile." },
  "500": { code: "INTERNAL_SERVER_ERROR", message: "The calendar service broke." },
  "dropped connection": { drop: true },
};
const errorText: Partial<Record<Answer, string>> = {
  "CONFLICT error": "The event changed meanwhile.",
  "500": "The calendar service broke.",
  // What the page's fetch reports when the connection closes without an answer.
  "dropped connection": expect.stringContaining("socket hang up") as unknown as string,
};
const procedureOf: Record<Action, string> = { update: "write.update", move: "write.move", delete: "write.delete" };

const standup = '"Team stand-up"';
function expectedToast(action: Action, answer: Answer, scope: RecurrenceScope) {
  const undo = scope !== "following";
  const success = (title: string) => ({ title, description: undefined, tone: "success", undo });
  const queued = (title: string) => ({ title: `${title} · waiting to sync`, description: "It reaches Microsoft when the connection is back.", tone: "success", undo: false });
  const base = { update: "Saved", move: "Moved", delete: "Deleted" }[action];
  if (answer === "applied") return success(base);
  if (answer === "queued") return queued(base);
  if (answer === "conflict" || answer === "CONFLICT error") {
    if (action === "update") return undefined;
    if (action === "move") return { title: `${standup} changed on the server`, description: "Open it to keep your change or take theirs.", tone: "danger", undo: false };
    return { title: `Couldn't delete ${standup}`, description: "It changed on the server. Reopen it and try again.", tone: "danger", undo: false };
  }
  const failure = { update: "Couldn't save", move: `Couldn't move ${standup}`, delete: `Couldn't delete ${standup}` }[action];
  return { title: failure, description: errorText[answer], tone: "danger", undo: false };
}

const rows: [Action, Answer, RecurrenceScope][] = [];
for (const action of ["update", "move", "delete"] as const) {
  for (const answer of ["applied", "queued", "conflict", "CONFLICT error", "500", "dropped connection"] as const) {
    for (const scope of ["instance", "following", "series"] as const) rows.push([action, answer, scope]);
  }
}

describe("changing an occurrence of a series", () => {
  it.each(rows)("%s answered %s with scope %s", async (action, answer, scope) => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const original = await view(alex, "Team stand-up", "2026-03-05");
    let sentAgainst = original.etag;
    if (answer === "conflict") {
      // Someone else changed the series after it was loaded.
      await api.write.update.mutate({
        principalId: alex as never, clientRequestId: crypto.randomUUID(), eventId: original.recurrenceMasterId ?? original.eventId!,
        instanceId: null, scope: "series", baseEtag: null, patch: { description: "Changed elsewhere" },
      });
    }
    if (answer === "queued") await svc.control("write-answers", { procedure: procedureOf[action], kind: "queued", times: 1 });
    const fault = errorFaults[answer];
    if (fault) await svc.control("faults", { target: procedureOf[action], times: 1, ...fault });
    await clearLogs();
    const moved = { start: new Date(Date.parse(original.start) + HOUR).toISOString(), end: new Date(Date.parse(original.end) + HOUR).toISOString(), allDay: false };

    let outcome: unknown;
    if (action === "update") outcome = await answering(actions.updateEvent(original, { title: "Stand-up, renamed" }), scope, true);
    else if (action === "move") outcome = await answering(actions.moveEvent(original, moved, "move"), scope, true);
    else outcome = await answering(actions.deleteEvent(original), scope, true);

    // What the service was asked.
    const procedure = procedureOf[action];
    expect(await sentProcedures()).toEqual([procedure]);
    const logged = (await writes()).filter((w) => w.procedure === procedure);
    if (fault) expect(logged).toEqual([]);
    else {
      expect(logged).toHaveLength(1);
      const input = logged[0]!.input;
      expect(input).toMatchObject({ principalId: alex, eventId: original.eventId, instanceId: original.instanceId, scope, baseEtag: sentAgainst });
      if (action === "update") expect(input.patch).toEqual({ title: "Stand-up, renamed" });
      if (action === "move") expect([input.start, input.end]).toEqual([{ instant: moved.start, timeZone: ZONE }, { instant: moved.end, timeZone: ZONE }]);
    }

    // What the user is told and offered.
    const expected = expectedToast(action, answer, scope);
    expect(summary(newest())).toEqual(expected);
    expect(shown()).toHaveLength(expected ? 1 : 0);
    const undoable = expected?.undo ?? false;
    const failed = !["applied", "queued"].includes(answer);
    if (action === "update") expect(outcome).toBe(failed ? "failed" : "saved");
    if (action === "delete") expect(outcome).toBe(!failed);
    expect(useUndoStack.getState().entries.map((e) => e.label)).toEqual(
      undoable ? [`${{ update: "Edit", move: "Move", delete: "Delete" }[action]} ${standup}`] : [],
    );
    const conflictEntry = useConflicts.getState().byInstance.get(original.instanceId);
    expect(conflictEntry?.title).toBe((answer === "conflict" || answer === "CONFLICT error") && action !== "delete" ? "Team stand-up" : undefined);

    if (!undoable) {
      if (failed) {
        const now = await stored(alex, original.instanceId);
        expect([now.start, now.end, "title" in now && now.title]).toEqual([original.start, original.end, "Team stand-up"]);
      }
      return;
    }
    // Undo from the toast, then read back what the service holds.
    const result = logged[0]!.result!;
    await clearLogs();
    act(() => newest()!.action!.onAction());
    const doneTitle = action === "delete" ? "Restored as a copy" : "Undone";
    await until(() => newest()?.title === doneTitle, "the undo toast");
    expect(summary(newest())).toEqual({
      title: doneTitle, description: action === "delete" ? "Its guests get a new invitation." : undefined, tone: "success", undo: false,
    });
    expect(useUndoStack.getState().entries).toEqual([]);
    expect(await sentProcedures()).toEqual(["write.undo"]);
    const now = await stored(alex, original.instanceId);
    expect([now.start, now.end, "title" in now && now.title]).toEqual([original.start, original.end, "Team stand-up"]);
    const target = result.kind === "applied" ? result.eventId : original.eventId!;
    const chain = await auditOf(alex, target);
    const changed = chain.find((e) => e.commandId === result.id)!;
    expect(chain[0]).toMatchObject({ undoOfAuditEventId: changed.id, action: action === "delete" ? "event.restore" : changed.action });
    expect(chain[0]!.prevHash).toBe(chain[1]!.hash);
  });
});

describe("creating an event", () => {
  const draft: EventDraft = { title: "Budget review", start: { instant: "2026-03-05T20:00:00.000Z", timeZone: ZONE }, end: { instant: "2026-03-05T21:00:00.000Z", timeZone: ZONE } };
  const created = () => qc.getQueriesData<EventView[]>({ queryKey: ["events"] }).flatMap(([, d]) => d ?? []).filter((v) => "title" in v && v.title === "Budget review");

  it.each([
    ["applied", { title: "Event created", description: undefined, tone: "success", undo: true }],
    ["queued", { title: "Event created · waiting to sync", description: "It reaches Microsoft when the connection is back.", tone: "success", undo: false }],
    ["conflict", { title: "Couldn't create the event", description: undefined, tone: "danger", undo: false }],
    ["CONFLICT error", { title: "Couldn't create the event", description: "The event changed meanwhile.", tone: "danger", undo: false }],
    ["500", { title: "Couldn't create the event", description: "The calendar service broke.", tone: "danger", undo: false }],
    ["dropped connection", { title: "Couldn't create the event", description: expect.stringContaining("socket hang up") as unknown as string, tone: "danger", undo: false }],
  ] as const)("answered %s", async (answer, toastShown) => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    if (answer === "queued" || answer === "conflict") await svc.control("write-answers", { procedure: "write.create", kind: answer, times: 1 });
    const fault = errorFaults[answer];
    if (fault) await svc.control("faults", { target: "write.create", times: 1, ...fault });
    await clearLogs();

    const result = await actions.createEvent(seed.calendars.work!, draft);
    expect(await sentProcedures()).toEqual(["write.create"]);
    const logged = await writes();
    expect(logged.map((w) => w.input)).toEqual(fault ? [] : [{ principalId: alex, clientRequestId: expect.any(String), calendarId: seed.calendars.work, draft }]);
    expect(summary(newest())).toEqual(toastShown);
    expect(shown()).toHaveLength(1);
    expect(result?.kind ?? null).toBe(answer === "applied" || answer === "queued" ? answer : null);
    expect(useUndoStack.getState().entries.map((e) => e.label)).toEqual(toastShown.undo ? ['Create "Budget review"'] : []);
    await until(() => qc.isMutating() === 0 && qc.isFetching() === 0, "the refetch");
    // The draft shows only while the service holds the event.
    expect(created()).toHaveLength(answer === "applied" ? 1 : 0);
    if (!toastShown.undo) return;

    const createdId = (result as Extract<WriteResult, { kind: "applied" }>).eventId;
    const etag = created()[0]!.etag;
    await clearLogs();
    act(() => newest()!.action!.onAction());
    await until(() => newest()?.title === "Undone", "the undo toast");
    // Only the created version is deleted.
    expect((await writes()).map((w) => [w.procedure, w.input.eventId, w.input.baseEtag, w.input.scope, w.input.instanceId, w.result?.kind])).toEqual([
      ["write.delete", createdId, etag, "series", null, "applied"],
    ]);
    await until(() => qc.isFetching() === 0, "the refetch");
    expect(created()).toHaveLength(0);
    expect((await auditOf(alex, createdId)).map((e) => e.action)).toEqual(["event.delete", "event.create"]);
  });

  it("does not delete an event that changed since it was created", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const result = await actions.createEvent(seed.calendars.work!, draft);
    await until(() => created().length === 1 && qc.isFetching() === 0, "the created event");
    const mine = created()[0]!;
    await api.write.update.mutate({ principalId: alex as never, clientRequestId: crypto.randomUUID(), eventId: mine.eventId!, instanceId: null, scope: "series", baseEtag: mine.etag, patch: { title: "Budget review (moved)" } });
    act(() => newest()!.action!.onAction());
    await until(() => newest()?.title === "Couldn't undo", "the undo failure");
    expect(summary(newest())).toEqual({ title: "Couldn't undo", description: "It changed on the server. Reopen it and try again.", tone: "danger", undo: false });
    expect((await stored(alex, mine.instanceId)).eventId).toBe((result as Extract<WriteResult, { kind: "applied" }>).eventId);
  });

  it("reads the lists again when the created event is not in them yet", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const result = await actions.createEvent(seed.calendars.work!, draft);
    await until(() => created().length === 1 && qc.isFetching() === 0, "the created event");
    const etag = created()[0]!.etag;
    // As if the lists were still the ones from before the create.
    for (const [key, list] of qc.getQueriesData<EventView[]>({ queryKey: ["events"] })) {
      qc.setQueryData(key, (list ?? []).filter((v) => !("title" in v && v.title === "Budget review")));
    }
    await clearLogs();
    act(() => newest()!.action!.onAction());
    await until(() => newest()?.title === "Undone", "the undo toast");
    expect((await sentProcedures()).filter((p) => p.startsWith("write."))).toEqual(["write.delete"]);
    expect((await writes()).map((w) => [w.input.eventId, w.input.baseEtag])).toEqual([[(result as Extract<WriteResult, { kind: "applied" }>).eventId, etag]]);
  });

  it("refuses to undo a create whose event is in no cached list", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    // A day far from the loaded week: no list holds it.
    const far = { ...draft, start: { instant: "2026-05-05T20:00:00.000Z", timeZone: ZONE }, end: { instant: "2026-05-05T21:00:00.000Z", timeZone: ZONE } };
    await actions.createEvent(seed.calendars.work!, far);
    await clearLogs();
    act(() => newest()!.action!.onAction());
    await until(() => newest()?.title === "Couldn't undo", "the undo failure");
    expect(newest()?.description).toBe("That change can no longer be undone.");
    expect(await sentProcedures()).toEqual([]);
  });
});

describe("real answers of the service", () => {
  it("a delegate in propose mode gets a proposal, and Undo withdraws it", async () => {
    await mount("jordan@pellory.test", (s) => ({ userId: s.users.alex!.id as never, kind: "delegate", displayName: "Alex Morgan" }));
    const alex = seed.users.alex!.id;
    const call = await view(alex, "Customer call – Northwind");
    await clearLogs();
    await actions.moveEvent(call, { start: new Date(Date.parse(call.start) + HOUR).toISOString(), end: new Date(Date.parse(call.end) + HOUR).toISOString(), allDay: false }, "move");
    const [w] = await writes();
    expect(w).toMatchObject({ procedure: "write.move", input: { scope: "series", baseEtag: call.etag }, result: { kind: "proposal" } });
    expect(summary(newest())).toEqual({ title: "Sent to Alex Morgan for approval", description: "It shows as tentative until they approve.", tone: "success", undo: true });
    act(() => newest()!.action!.onAction());
    await until(() => newest()?.title === "Undone", "the undo toast");
    const proposal = await api.proposals.get.query({ proposalId: (w!.result as Extract<WriteResult, { kind: "proposal" }>).id });
    expect(proposal.proposal.state).toBe("withdrawn");
    expect((await stored(alex, call.instanceId)).start).toBe(call.start);
  });

  it("a calendar whose connection is down queues the change, without Undo", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const launch = await view(alex, "Beta launch");
    await clearLogs();
    await actions.moveEvent(launch, { start: new Date(Date.parse(launch.start) + HOUR).toISOString(), end: new Date(Date.parse(launch.end) + HOUR).toISOString(), allDay: false }, "resize");
    expect((await writes()).map((w) => w.result?.kind)).toEqual(["queued"]);
    expect(summary(newest())).toEqual({ title: "Resized · waiting to sync", description: "It reaches Zoho when the connection is back.", tone: "success", undo: false });
    expect(useUndoStack.getState().entries).toEqual([]);
  });

  it("sends two quick changes of one event one after another, each on the version the last one left", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const focus = await view(alex, "Focus time");
    const by = (hours: number) => ({ start: new Date(Date.parse(focus.start) + hours * HOUR).toISOString(), end: new Date(Date.parse(focus.end) + hours * HOUR).toISOString(), allDay: false });
    await svc.control("faults", { target: "write.move", delayMs: 300, times: 1 });
    await clearLogs();
    await Promise.all([actions.moveEvent(focus, by(1), "move"), actions.moveEvent(focus, by(2), "move")]);
    const sent = await writes();
    expect(sent.map((w) => w.result?.kind)).toEqual(["applied", "applied"]);
    expect(sent[0]!.input.baseEtag).toBe(focus.etag);
    expect(sent[1]!.input.baseEtag).not.toBe(focus.etag);
    expect((await stored(alex, focus.instanceId)).start).toBe(by(2).start);
    expect(shown().map((t) => t.title)).toEqual(["Moved", "Moved"]);
    // Both undo, newest first, back to where it was.
    await actions.undoLast();
    await actions.undoLast();
    expect(shown().slice(0, 2).map((t) => [t.title, t.description])).toEqual([["Undone", 'Move "Focus time"'], ["Undone", 'Move "Focus time"']]);
    expect((await stored(alex, focus.instanceId)).start).toBe(focus.start);
  });

  it("keeps mine after a conflicting move: the move is sent again without a base version", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const review = await view(alex, "Design review");
    await api.write.update.mutate({ principalId: alex as never, clientRequestId: crypto.randomUUID(), eventId: review.eventId!, instanceId: null, scope: "series", baseEtag: null, patch: { location: "Room 2" } });
    const later = { start: new Date(Date.parse(review.start) + HOUR).toISOString(), end: new Date(Date.parse(review.end) + HOUR).toISOString(), allDay: false };
    await actions.moveEvent(review, later, "move");
    expect(newest()?.title).toBe('"Design review" changed on the server');
    await clearLogs();
    act(() => { void useConflicts.getState().byInstance.get(review.instanceId)!.keepMine(); });
    await until(() => newest()?.title === "Moved", "the second move");
    const [w] = await writes();
    expect(w).toMatchObject({ procedure: "write.move", input: { baseEtag: null }, result: { kind: "applied" } });
    expect(useConflicts.getState().byInstance.size).toBe(0);
    const now = await stored(alex, review.instanceId);
    expect([now.start, now.redaction === "full" && now.location]).toEqual([later.start, "Room 2"]);
  });

  it("a dismissed scope question changes nothing and says nothing", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const original = await view(seed.users.alex!.id, "Team stand-up", "2026-03-05");
    await clearLogs();
    expect(await answering(actions.updateEvent(original, { title: "Never" }), null, true)).toBe("cancelled");
    expect(await sentProcedures()).toEqual([]);
    expect(shown()).toEqual([]);
  });

  it("a title edit on a calendar that changes whole series only saves without asking", async () => {
    await mount("jordan@pellory.test", (s) => ({ userId: s.users.jordan!.id as never, kind: "self", displayName: "Jordan Lee" }));
    const club = await view(seed.users.jordan!.id, "Book club");
    await clearLogs();
    expect(await actions.updateEvent(club, { title: "Book club (June)" })).toBe("saved");
    expect(useScopePrompt.getState().request).toBeNull();
    expect((await writes()).map((w) => [w.input.scope, w.result?.kind])).toEqual([["series", "applied"]]);
  });

  it.each([
    ["a proposed event", true, "Proposals are approved or declined by the calendar owner."],
    ["an event not yet synced", false, undefined],
  ])("an event without an id of its own is not sent: %s", async (_name, proposed, description) => {
    await mount("alex@pellory.test", alexAsSelf);
    const base = await view(seed.users.alex!.id, "Focus time");
    const pending = { ...base, eventId: null, proposal: proposed ? { id: crypto.randomUUID(), state: "pending", proposedBy: { userId: null, displayName: "Jordan Lee" } } : null } as unknown as EventView;
    await clearLogs();
    const range = { start: base.start, end: new Date(Date.parse(base.end) + HOUR).toISOString(), allDay: false };
    const outcomes = [await actions.updateEvent(pending, { title: "x" }), await actions.moveEvent(pending, range, "resize"), await actions.deleteEvent(pending)];
    expect(outcomes).toEqual(["failed", undefined, false]);
    expect(shown().map((t) => [t.title, t.description, t.tone]).reverse()).toEqual([
      ["Couldn't save", description, "danger"], ['Couldn\'t resize "Focus time"', description, "danger"], ['Couldn\'t delete "Focus time"', description, "danger"],
    ]);
    expect(await sentProcedures()).toEqual([]);
  });

  it("a change whose audit entry is no longer among the latest 20 cannot be undone", async () => {
    await mount("alex@pellory.test", alexAsSelf);
    const alex = seed.users.alex!.id;
    const focus = await view(alex, "Focus time");
    await actions.updateEvent(focus, { title: "Focus" });
    let current = await stored(alex, focus.instanceId);
    for (let i = 0; i < 20; i++) {
      await api.write.update.mutate({ principalId: alex as never, clientRequestId: crypto.randomUUID(), eventId: current.eventId!, instanceId: null, scope: "series", baseEtag: null, patch: { description: `take ${i}` } });
    }
    current = await stored(alex, focus.instanceId);
    await clearLogs();
    await actions.undoLast();
    expect(summary(newest())).toEqual({ title: "Couldn't undo", description: "That change can no longer be undone.", tone: "danger", undo: false });
    expect(await sentProcedures()).toEqual([]);
  });
});
