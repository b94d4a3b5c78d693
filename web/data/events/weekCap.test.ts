import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { describe, expect, test } from "vitest";
import { weekEventsKey } from "../api/keys";
import { addDays } from "@pellory/contract";
import { boundWeekSlices } from "./weekCap";

const principal = "0190a1b2-0000-7000-8000-000000000001";
const weekKey = (i: number) => addDays("2026-01-05", 7 * i);
const week = (i: number) => weekEventsKey(principal, null, weekKey(i));
const held = (client: QueryClient) => client.getQueryCache().findAll({ queryKey: ["events"] }).map((q) => q.queryKey[3]).sort();
const weeks = (...i: number[]) => i.map(weekKey).sort();

/** A screen showing a week (its data is fresh, so it does not fetch). */
function show(client: QueryClient, i: number): () => void {
  return new QueryObserver(client, { queryKey: week(i), queryFn: () => [], staleTime: Infinity }).subscribe(() => {});
}

describe("idle week slices", () => {
  test("beyond the limit the slices shown longest ago are dropped; shown slices and other queries stay", () => {
    const client = new QueryClient({ defaultOptions: { queries: { gcTime: Infinity } } });
    boundWeekSlices(client, 3);
    client.setQueryData(["calendars.list"], []);
    client.setQueryData(week(0), []);
    const leaveWeek0 = show(client, 0);
    for (let i = 1; i <= 6; i++) client.setQueryData(week(i), []);
    expect(held(client)).toEqual(weeks(0, 4, 5, 6));
    expect(client.getQueryData(["calendars.list"])).toEqual([]);

    // Week 4 shown again and left: now the newest idle slice, so week 5 goes when week 7 arrives.
    show(client, 4)();
    client.setQueryData(week(7), []);
    expect(held(client)).toEqual(weeks(0, 4, 6, 7));

    // Leaving week 0 makes four idle slices: the oldest shown of them (week 6) goes.
    leaveWeek0();
    expect(held(client)).toEqual(weeks(0, 4, 7));
  });

  test("stops when unsubscribed", () => {
    const client = new QueryClient({ defaultOptions: { queries: { gcTime: Infinity } } });
    const stop = boundWeekSlices(client, 1);
    client.setQueryData(week(0), []);
    client.setQueryData(week(1), []);
    expect(held(client)).toEqual(weeks(1));
    stop();
    client.setQueryData(week(2), []);
    expect(held(client)).toEqual(weeks(1, 2));
  });
});
