import { afterEach, describe, expect, it } from "vitest";
import { MutationObserver, QueryClient, QueryObserver } from "@tanstack/react-query";
import { announceEventWrites, followEventWrites } from "./erase";

async function until(check: () => boolean, what: string, timeoutMs = 5_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const stops: (() => void)[] = [];
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
});

/** A window showing the events of `principalId`: counts how often they are fetched. */
function showingWindow(principalId: string) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  let fetches = 0;
  const observer = new QueryObserver(queryClient, {
    queryKey: ["events", principalId, "week", "2026-03-02"],
    queryFn: async () => ++fetches,
  });
  stops.push(observer.subscribe(() => {}), followEventWrites(queryClient), () => queryClient.clear());
  return { fetches: () => fetches };
}

function writingWindow() {
  const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  stops.push(announceEventWrites(queryClient), () => queryClient.clear());
  return (mutationKey: string[], variables: Record<string, unknown>, outcome: "ok" | "fails" = "ok") =>
    new MutationObserver<{ kind: string }, Error, Record<string, unknown>>(queryClient, {
      mutationKey,
      mutationFn: async () => {
        if (outcome === "fails") throw new Error("refused");
        return { kind: "applied" };
      },
    }).mutate(variables).catch(() => null);
}

describe("event writes in other windows", () => {
  it("refetch the shown events of the principal written to, and only those", async () => {
    const alex = showingWindow("alex");
    const sam = showingWindow("sam");
    await until(() => alex.fetches() === 1 && sam.fetches() === 1, "the first fetches");
    const write = writingWindow();
    await write(["write", "create"], { principalId: "alex", calendarId: "c" });
    await until(() => alex.fetches() === 2, "alex's events to be fetched again");
    expect(sam.fetches()).toBe(1);
  });

  it.each([
    ["a failed write", ["write", "create"], { principalId: "alex" }, "fails"],
    ["another kind of change", ["delegations", "invite"], { principalId: "alex" }, "ok"],
    ["a write without a principal", ["write", "delete"], { eventId: "e" }, "ok"],
  ] as const)("ignore %s", async (_name, key, variables, outcome) => {
    const alex = showingWindow("alex");
    await until(() => alex.fetches() === 1, "the first fetch");
    const write = writingWindow();
    await write([...key], variables, outcome);
    await new Promise((r) => setTimeout(r, 50));
    expect(alex.fetches()).toBe(1);
    // The channel still carries a write that counts.
    await write(["write", "move"], { principalId: "alex" });
    await until(() => alex.fetches() === 2, "the refetch of the second write");
    await new Promise((r) => setTimeout(r, 50));
    expect(alex.fetches()).toBe(2);
  });

  it("drop malformed messages on the channel", async () => {
    const alex = showingWindow("alex");
    await until(() => alex.fetches() === 1, "the first fetch");
    const channel = new BroadcastChannel("pellory.cache");
    for (const data of [null, "events-changed", { type: "events-changed" }, { type: "events-changed", principalId: 7 },
      { type: "events-changed", principalId: ["alex"] }, "\ud800\u0000", { type: "erased-ish", principalId: "alex" }]) {
      channel.postMessage(data);
    }
    channel.postMessage({ type: "events-changed", principalId: "alex" });
    channel.close();
    await until(() => alex.fetches() === 2, "the well-formed message's refetch");
    await new Promise((r) => setTimeout(r, 50));
    expect(alex.fetches()).toBe(2);
  });
});
