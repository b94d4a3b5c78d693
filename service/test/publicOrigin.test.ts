import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { isBareOrigin } from "../src/lib/origin";
import type { RunningStandIn } from "../src/server";
import { control, mutate, start, tokenFor } from "./harness";

// A stand-in behind a port mapping: the addresses it hands out name the origin clients reach it
// on, not the port it listens on. The command line takes a bare origin only (its refusal at start
// is in restart.test.ts).
const PUBLIC = "http://127.0.0.1:8787";

describe("a stand-in with a public origin", () => {
  let svc: RunningStandIn;
  beforeAll(async () => { svc = await start({ publicOrigin: PUBLIC }); });
  afterAll(async () => { await svc.close(); });

  it("hands out consent pages and sign-in links on that origin, served where it listens", async () => {
    expect(svc.url).not.toBe(PUBLIC);
    const token = await tokenFor(svc.url);
    const { authorizeUrl } = (await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "desktop" }, token)).body.result.data;
    const consent = new URL(authorizeUrl);
    expect(consent.origin).toBe(PUBLIC);
    expect((await fetch(`${svc.url}${consent.pathname}${consent.search}`)).status).toBe(200);

    const asked = await fetch(`${svc.url}/auth/sign-in/magic-link`, {
      method: "POST", headers: { "content-type": "application/json", origin: "http://127.0.0.1:4173" },
      body: JSON.stringify({ email: "alex@pellory.test", callbackURL: "http://127.0.0.1:4173/week" }),
    });
    expect(asked.status).toBe(200);
    const { mail } = await control(svc.url, "mail?to=alex@pellory.test", undefined, "GET");
    const link = new URL(mail[0].url);
    expect(link.origin).toBe(PUBLIC);
    const verify = await fetch(`${svc.url}${link.pathname}${link.search}`, { redirect: "manual" });
    expect(verify.status).toBe(303);
    expect(verify.headers.get("set-cookie")).toMatch(/^pellory_session=/);
  });
});

describe("a bare origin", () => {
  it.each([
    ["http", "http://127.0.0.1:8787", true],
    ["https with a name", "https://api.example.com", true],
    ["a path", "http://127.0.0.1:8787/api", false],
    ["a trailing slash", "http://127.0.0.1:8787/", false],
    ["a query", "http://127.0.0.1:8787?x=1", false],
    ["another scheme", "javascript:alert(1)", false],
    ["no scheme", "127.0.0.1:8787", false],
    ["a line break", "http://127.0.0.1:87\r\n87", false],
    ["a control byte", "http://127.0.0.1:8787\u0001", false],
    ["a NUL byte", "http://127.0.0.1:8787\u0000", false],
    ["a bad port", "http://127.0.0.1:99999", false],
    ["bytes that are no address", "\u00ff\u00fe\u0080", false],
    ["user info", "http://me:pw@127.0.0.1:8787", false],
    ["nothing", "", false],
  ])("%s", (_name, text, bare) => {
    expect(isBareOrigin(text)).toBe(bare);
  });
});
