import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { presetPolicy, type EventView, type Grant } from "@pellory/contract";
import { createApiClient, type ApiClient } from "../../data/api";
import { startStandInProcess, type StandInProcess } from "../../data/api/testing/standIn";
import { buildGrantMatrix, resetRow, updateRow } from "../policy";
import { draftGrants } from "./draftGrants";
import { NO_DELEGATE_YET, simulatePreview } from "./simulate";

let svc: StandInProcess;
let seed: any;
let alex: ApiClient;
beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(async () => {
  await svc.control("reset", {});
  seed = await svc.control("seed");
  const token = (await svc.control("session", { email: "alex@pellory.test" })).token as string;
  alex = createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token });
});

const range = { from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" };
const shape = (views: readonly EventView[]) =>
  views.map((v) => [v.instanceId, v.redaction, v.redaction === "busy" ? null : v.title, v.transparency, v.proposal?.id ?? null]).sort();

async function delegationsByEmail() {
  const list = await alex.delegations.list.query();
  return (email: string) => list.asOwner.find((d) => d.delegation.invitedEmail === email)!;
}
async function ownerWeek() {
  return (await alex.events.week.query({ principalId: seed.users.alex.id, ...range } as never)) as EventView[];
}

describe("simulated preview", () => {
  it.each([
    ["jordan@pellory.test"],
    ["priya@example.com"],
    ["casey@pellory.test"],
  ])("matches the service's preview of the stored grants of %s", async (email) => {
    const view = (await delegationsByEmail())(email);
    expect(view).toBeTruthy();
    const matrix = buildGrantMatrix((await alex.calendars.list.query({ principalId: seed.users.alex.id } as never)).filter((c) => c.access.role === "owner"), view.grants as Grant[]);
    const drafts = draftGrants(matrix, seed.users.alex.id, view.delegation.id);
    const simulated = simulatePreview(await ownerWeek(), drafts, view.delegation.delegateUserId);
    const served = (await alex.grants.preview.query({ delegationId: view.delegation.id, ...range } as never)) as EventView[];
    expect(served.length).toBeGreaterThan(0);
    expect(shape(simulated)).toEqual(shape(served));
    for (const v of simulated) {
      expect(v.readOnly).toBe(true);
      expect(v.capabilities).toEqual({ update: false, delete: false, move: false, invite: false, mode: null });
      if (v.redaction === "busy") expect(v).not.toHaveProperty("title");
    }
  });

  it("a calendar inheriting a Free / busy default shows busy; a keyword filter on Full turns matches busy", async () => {
    const view = (await delegationsByEmail())("jordan@pellory.test");
    const calendars = (await alex.calendars.list.query({ principalId: seed.users.alex.id } as never)).filter((c) => c.access.role === "owner");
    let matrix = buildGrantMatrix(calendars, view.grants as Grant[]);
    matrix = resetRow(matrix, seed.calendars.work);
    matrix = updateRow(matrix, seed.calendars.family, () => ({ ...presetPolicy("viewer"), hideKeywords: [" ＰＬＡＹ "] }));
    const out = simulatePreview(await ownerWeek(), draftGrants(matrix, seed.users.alex.id, view.delegation.id), view.delegation.delegateUserId);
    const on = (key: string) => out.filter((v) => v.calendarId === seed.calendars[key]);
    expect(on("work").length).toBeGreaterThan(3);
    expect(on("work").every((v) => v.redaction === "busy")).toBe(true);
    const family = on("family");
    expect(family.filter((v) => v.redaction === "busy")).toHaveLength(1);
    expect(family.filter((v) => v.redaction === "full").map((v) => v.title)).not.toContain("School play");
    // Jordan's own proposals still show; a row without policy and no default would hide everything.
    expect(out.some((v) => v.proposal !== null)).toBe(true);
  });

  it("with no delegate yet nothing is the delegate's own and proposals are left out", async () => {
    const views = await ownerWeek();
    const grant = draftGrants(buildGrantMatrix([], []).map((r) => ({ ...r, own: presetPolicy("viewer") })), seed.users.alex.id, "01900000-0000-7000-8000-0000000000d1");
    expect(grant[0]!.id).toBe("00000000-0000-4000-8000-000000000000");
    const out = simulatePreview(views, grant, null);
    expect(out.length).toBe(views.filter((v) => v.redaction === "full" && v.proposal === null).length);
    expect(out.every((v) => !v.own && v.proposal === null)).toBe(true);
    expect(NO_DELEGATE_YET).toBe("00000000-0000-4000-8000-000000000000");
  });
});
