import type { IncomingMessage, ServerResponse } from "node:http";
import type { StandIn } from "../app";
import { HttpError, readFields, redirect, sendJson, sessionCookie } from "../http/util";
import { userForEmail } from "../auth/routes";
import { cancelPendingDeletion } from "../account/deletion";
import { CODE_CHALLENGE } from "../auth/desktopCodes";
import { SEED_USERS, seedIds } from "../store/seed";
import { isCalendarDate } from "../lib/time";
import { FAULT_CODES, type FaultSpec } from "./faults";
import { handleWriteControl } from "./writeControl";

/** How far the test clock may run ahead in all: a century keeps every date the service writes valid. */
const MAX_CLOCK_OFFSET_MS = 100 * 365 * 86_400_000;

const DENY = new Set(["no_grant", "hidden", "not_own", "no_create", "no_edit", "no_delete", "no_invite", "expired", "suspended", "owner_only"]);

function parseFault(f: Record<string, unknown>): FaultSpec {
  if (typeof f.target !== "string" || f.target === "") throw new HttpError(400, "invalid_request", "target is required");
  const spec: FaultSpec = { target: f.target };
  if (f.code !== undefined) {
    if (typeof f.code !== "string" || !Object.hasOwn(FAULT_CODES, f.code)) throw new HttpError(400, "invalid_request", `code must be one of ${Object.keys(FAULT_CODES).join(", ")}`);
    spec.code = f.code as FaultSpec["code"];
  }
  if (f.denyReason !== undefined) {
    if (typeof f.denyReason !== "string" || !DENY.has(f.denyReason)) throw new HttpError(400, "invalid_request", "unknown denyReason");
    spec.denyReason = f.denyReason as FaultSpec["denyReason"];
  }
  if (typeof f.message === "string") spec.message = f.message;
  if (f.delayMs !== undefined) {
    if (typeof f.delayMs !== "number" || f.delayMs < 0 || f.delayMs > 60_000) throw new HttpError(400, "invalid_request", "delayMs must be 0 to 60000");
    spec.delayMs = f.delayMs;
  }
  if (f.drop === true) spec.drop = true;
  if (f.hold === true) spec.hold = true;
  if (f.kill === true) spec.kill = true;
  if (f.plainText === true) spec.plainText = true;
  if (f.principalId !== undefined) {
    if (typeof f.principalId !== "string" || f.principalId === "" || f.principalId.length > 200) throw new HttpError(400, "invalid_request", "principalId must be a user id");
    if (spec.target.startsWith("/")) throw new HttpError(400, "invalid_request", "principalId keys procedure faults only");
    if (spec.drop || spec.hold || spec.kill || spec.delayMs !== undefined) throw new HttpError(400, "invalid_request", "a fault for one principal cannot drop, hold, kill or delay");
    spec.principalId = f.principalId;
  }
  if (f.times !== undefined) {
    if (typeof f.times !== "number" || !Number.isInteger(f.times) || f.times < 1) throw new HttpError(400, "invalid_request", "times must be a positive integer");
    spec.times = f.times;
  }
  return spec;
}

function signIn(app: StandIn, email: unknown) {
  if (typeof email !== "string" || !email.includes("@")) throw new HttpError(400, "invalid_request", "email is required");
  const user = userForEmail(app, email);
  // A test sign-in is a sign-in like any other: it cancels a pending deletion.
  cancelPendingDeletion(app, user.id);
  const { token, session } = app.sessions.create(user.id, app.now());
  return { user, token, cookie: sessionCookie(token, Math.floor((session.expiresAt - app.now()) / 1000)) };
}

/** The test-control surface under /__test (only when the service was started for tests). */
export async function handleTestControl(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<void> {
  const method = req.method ?? "GET";
  const route = `${method} ${path}`;
  switch (route) {
    case "POST /__test/reset": {
      const f = await readFields(req);
      if (f.today !== undefined && (typeof f.today !== "string" || !isCalendarDate(f.today))) {
        throw new HttpError(400, "invalid_request", "today must be a date written YYYY-MM-DD");
      }
      const today = f.today as string | undefined;
      app.reset(today);
      return sendJson(res, 200, { ok: true, today: today ?? app.today() });
    }
    case "GET /__test/faults": return sendJson(res, 200, { faults: app.faults.all(), holding: app.faults.holding });
    case "POST /__test/faults/release": return sendJson(res, 200, { released: app.faults.release() });
    case "POST /__test/faults": return sendJson(res, 200, { fault: app.faults.add(parseFault(await readFields(req))) });
    case "DELETE /__test/faults": app.faults.clear(); return sendJson(res, 200, { ok: true });
    case "GET /__test/requests": return sendJson(res, 200, { requests: app.recorder.since(Number(url.searchParams.get("since") ?? 0) || 0) });
    case "DELETE /__test/requests": app.recorder.clear(); return sendJson(res, 200, { ok: true });
    case "GET /__test/push": {
      const user = url.searchParams.get("userId");
      return sendJson(res, 200, { subscriptions: [...app.state.push.values()].filter((p) => !user || p.userId === user) });
    }
    case "GET /__test/mail": {
      const to = url.searchParams.get("to")?.toLowerCase();
      return sendJson(res, 200, { mail: app.magicLinks.mailbox.filter((m) => !to || m.to.toLowerCase() === to) });
    }
    case "POST /__test/session": {
      const { user, token, cookie } = signIn(app, (await readFields(req)).email);
      return sendJson(res, 200, { token, userId: user.id }, { "set-cookie": cookie });
    }
    case "GET /__test/sign-in": {
      const { cookie } = signIn(app, url.searchParams.get("email") ?? SEED_USERS.alex.email);
      const to = url.searchParams.get("redirect") ?? "/";
      if (!to.startsWith("/") || to.startsWith("//")) throw new HttpError(400, "invalid_request", "redirect must be an in-app path");
      return redirect(res, app.options.webOrigin + to, { "set-cookie": cookie });
    }
    case "POST /__test/desktop-code": {
      const f = await readFields(req);
      if (typeof f.codeChallenge !== "string" || !CODE_CHALLENGE.test(f.codeChallenge)) throw new HttpError(400, "invalid_request", "codeChallenge must be 43 base64url characters");
      const user = userForEmail(app, typeof f.email === "string" ? f.email : SEED_USERS.alex.email);
      const { code, expiresAt } = app.desktopCodes.issue(user.id, f.codeChallenge, app.now());
      return sendJson(res, 200, { code, expiresAt: new Date(expiresAt).toISOString() });
    }
    case "POST /__test/clock": {
      const f = await readFields(req);
      if (typeof f.advanceMs !== "number" || !(f.advanceMs >= 0 && app.clockOffsetMs + f.advanceMs <= MAX_CLOCK_OFFSET_MS)) {
        throw new HttpError(400, "invalid_request", `advanceMs must be a number from 0 to ${MAX_CLOCK_OFFSET_MS - app.clockOffsetMs}`);
      }
      app.clockOffsetMs += f.advanceMs;
      return sendJson(res, 200, { offsetMs: app.clockOffsetMs, now: new Date(app.now()).toISOString() });
    }
    case "POST /__test/settings": {
      const f = await readFields(req);
      if (f.deletionReauthAfterMs !== undefined) {
        if (typeof f.deletionReauthAfterMs !== "number" || !Number.isFinite(f.deletionReauthAfterMs) || f.deletionReauthAfterMs < 0) {
          throw new HttpError(400, "invalid_request", "deletionReauthAfterMs must be a non-negative number");
        }
        app.deletionReauthAfterMs = f.deletionReauthAfterMs;
      }
      if (f.exportPreparationMs !== undefined) {
        if (typeof f.exportPreparationMs !== "number" || !Number.isFinite(f.exportPreparationMs) || f.exportPreparationMs < 3 || f.exportPreparationMs > 86_400_000) {
          throw new HttpError(400, "invalid_request", "exportPreparationMs must be a number from 3 to 86400000");
        }
        app.exportPreparationMs = f.exportPreparationMs;
      }
      return sendJson(res, 200, { deletionReauthAfterMs: app.deletionReauthAfterMs, exportPreparationMs: app.exportPreparationMs });
    }
    case "GET /__test/invitations":
      return sendJson(res, 200, {
        // Only digests are kept: tests take a working link from the mailbox.
        invitations: [...app.state.invitations.values()].map((i) => ({ ...i, email: app.state.delegations.get(i.delegationId)?.invitedEmail ?? null })),
      });
    case "GET /__test/seed": {
      const names = ["personal", "family", "holidays", "work", "team", "side", "sam-work", "sam-home", "jordan-work", "jordan-club", "jordan-shifts"];
      return sendJson(res, 200, {
        today: app.today(),
        users: Object.fromEntries(Object.entries(SEED_USERS).map(([k, u]) => [k, { ...u, id: seedIds.user(k as keyof typeof SEED_USERS) }])),
        calendars: Object.fromEntries(names.map((n) => [n, seedIds.calendar(n)])),
        sets: { work: seedIds.set("work"), home: seedIds.set("home") },
      });
    }
    default:
      if (await handleWriteControl(app, req, res, route, url)) return;
      throw new HttpError(404, "not_found", `no test-control route ${route}`);
  }
}
