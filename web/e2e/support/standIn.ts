import { expect, type Page } from "@playwright/test";

// The stand-in as the browser tests reach it: its test control, reads as a seeded user, and the
// week of the seed's today (Wednesday, March 4, 2026, Chicago) opened signed in.
//
// Each parallel worker has a stand-in (and a live broker) of its own. The browser still asks the
// API origin the app is built with, mapped onto the worker's ports (see test.ts), so pages,
// cookies and addresses are as in production; Node-side calls go to the worker's ports directly.

/** The API origin the app is built with: what pages navigate to and addresses are checked against. */
export const apiOrigin = (process.env.PELLORY_API_BASE_URL ?? "http://127.0.0.1:8787").replace(/\/+$/, "");

/** The loopback ports of the stand-in and broker of the parallel worker `index` (this one by default). */
export function workerPorts(index = Number(process.env.TEST_PARALLEL_INDEX ?? 0)): { service: number; broker: number } {
  return { service: 8800 + 2 * index, broker: 8801 + 2 * index };
}

/** This worker's stand-in, for requests made from the test itself (test control, reads, writes). */
export const service = `http://127.0.0.1:${workerPorts().service}`;
export const today = "2026-03-04";

export async function control(path: string, body?: unknown): Promise<any> {
  const answer = await fetch(`${service}/__test/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "content-type": "application/json" },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(answer.ok, `test control ${path}`).toBe(true);
  return answer.json();
}

/** Reads from the service as Alex, the way the app does. */
export async function read(procedure: string, input: unknown): Promise<any> {
  const { token } = await control("session", { email: "alex@pellory.test" });
  const answer = await fetch(`${service}/api/trpc/${procedure}?input=${encodeURIComponent(JSON.stringify(input))}`, {
    headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000),
  });
  expect(answer.status, procedure).toBe(200);
  return (await answer.json()).result.data;
}

/** The wait for a page's first view after a sign-in or a load from nothing (the bundle, the
 * session and the first queries) where the page gets a small share of two loaded cores. */
export const firstLoad = { timeout: 60_000 };

/** Alex's week of the seed's today (or another calendar address), at a fixed clock, in a theme. */
export async function openWeek(page: Page, theme: "light" | "dark", path = `/w/${today}`) {
  await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
}
