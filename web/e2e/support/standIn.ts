import { expect, type Page } from "@playwright/test";

// The stand-in as the browser tests reach it: its test control, reads as a seeded user, and the
// week of the seed's today (Wednesday, March 4, 2026, Chicago) opened signed in.
export const service = process.env.PELLORY_E2E_SERVICE ?? "http://127.0.0.1:8787";
export const today = "2026-03-04";

export async function control(path: string, body?: unknown): Promise<any> {
  const answer = await fetch(`${service}/__test/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "content-type": "application/json" },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    signal: AbortSignal.timeout(10_000),
  });
  expect(answer.ok, `test control ${path}`).toBe(true);
  return answer.json();
}

/** Reads from the service as Alex, the way the app does. */
export async function read(procedure: string, input: unknown): Promise<any> {
  const { token } = await control("session", { email: "alex@pellory.test" });
  const answer = await fetch(`${service}/api/trpc/${procedure}?input=${encodeURIComponent(JSON.stringify(input))}`, {
    headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(10_000),
  });
  expect(answer.status, procedure).toBe(200);
  return (await answer.json()).result.data;
}

/** Alex's week of the seed's today, at a fixed clock, in a theme. */
export async function openWeek(page: Page, theme: "light" | "dark") {
  await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${service}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(`/w/${today}`)}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible({ timeout: 15_000 });
}
