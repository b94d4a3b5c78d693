// Real answers of the stand-in service over HTTP, turned into texts.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { createApiClient } from ".";
import { startStandInProcess, type StandInProcess } from "./testing/standIn";
import { errorMessage } from "../../design/messages/messages";

describe("errorMessage against the stand-in service", () => {
  let svc: StandInProcess;
  let seed: { users: Record<string, { id: string }> };
  let token: string;
  beforeAll(async () => {
    svc = await startStandInProcess();
    await svc.control("reset", {});
    seed = await svc.control("seed");
    token = (await svc.control("session", { email: "alex@pellory.test" })).token;
  }, 60_000);
  afterAll(async () => {
    await svc?.stop();
  });
  const client = (getToken = () => token) => createApiClient({ baseUrl: `${svc.url}/api`, getToken });

  test("a missing event, a missing proposal, refusals and an ended session", async () => {
    const alex = seed.users.alex!.id;
    const missing = await client().events.get.query({ principalId: alex, instanceId: crypto.randomUUID() }).catch((e: unknown) => e);
    expect(errorMessage(missing)).toBe("That event is no longer on the calendar.");

    const refused = await client().calendars.list.query({ principalId: seed.users.jordan!.id }).catch((e: unknown) => e);
    expect(errorMessage(refused)).toBe("You don't have access to this calendar.");

    const gone = await client().proposals.get.query({ proposalId: crypto.randomUUID() }).catch((e: unknown) => e);
    expect(errorMessage(gone)).toBe("That's no longer available.");

    await svc.control("faults", { target: "connections.list", denyReason: "suspended", times: 1 });
    const suspended = await client().connections.list.query().catch((e: unknown) => e);
    expect(errorMessage(suspended)).toBe("Your delegate access is suspended. Settings → People and access says why.");

    const signedOut = await client(() => "").auth.me.query().catch((e: unknown) => e);
    expect(errorMessage(signedOut)).toBe("Your session has ended. Sign in again.");
  });
});
