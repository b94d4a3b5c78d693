import type { IncomingMessage, ServerResponse } from "node:http";
import type { StandIn } from "../app";
import { HttpError, decodeComponent, readFields, sendJson, sessionTokenOf } from "../http/util";
import { newId, secretToken } from "../lib/ids";
import { toInstant } from "../lib/time";
import type { AccountExport } from "../store/types";
import { appendAudit } from "../store/state";
import { buildExportArchive } from "./archive";
import { GRACE_DAYS, runDueDeletions, scheduleDeletion } from "./deletion";

const DAY = 86_400_000;
const EXPORTS_PER_DAY = 3;
const DOWNLOAD_LINK_MS = 5 * 60_000;

function requireUser(app: StandIn, req: IncomingMessage) {
  const s = app.sessions.get(sessionTokenOf(req), app.now());
  const user = s ? app.state.users.get(s.userId) : undefined;
  if (!s || !user) throw new HttpError(401, "unauthorized", "Sign in to continue.");
  return { session: s, user };
}

/** An export moves from queued to running to ready as time passes; it can be downloaded for a day. */
function exportView(app: StandIn, e: AccountExport) {
  const age = app.now() - e.requestedAt;
  const prepared = app.exportPreparationMs;
  const state = e.failed ? "failed" : age < prepared / 3 ? "queued" : age < prepared ? "running" : age < prepared + DAY ? "ready" : "expired";
  return {
    id: e.id, state, requestedAt: toInstant(e.requestedAt), sizeBytes: state === "ready" ? e.sizeBytes : null,
    expiresAt: state === "ready" || state === "expired" ? toInstant(e.requestedAt + prepared + DAY) : null,
  };
}

/**
 * Brings time-driven account work up to date: tells each user once that an export is ready, and
 * carries out deletions whose date has passed. Runs before every request, so the test clock drives it.
 */
export function settleAccounts(app: StandIn): void {
  for (const e of app.state.exports) {
    if (e.readyNotified || exportView(app, e).state !== "ready") continue;
    e.readyNotified = true;
    const id = newId(app.now());
    app.state.notifications.set(id, {
      id, userId: e.userId, tenantId: e.userId, category: "system", title: "Your data export is ready",
      body: "Download it from Settings, Account within a day; then it’s deleted.", link: "/settings/account",
      data: { exportId: e.id }, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: toInstant(app.now()),
    });
  }
  if (app.state.deletions.size > 0) runDueDeletions(app);
}

function deletionPreflight(app: StandIn, userId: string, sessionCreatedAt: number) {
  const s = app.state;
  const user = s.users.get(userId)!;
  const live = (st: string) => st === "active" || st === "suspended" || st === "invited";
  return {
    email: user.email,
    reauthRequired: app.now() - sessionCreatedAt > app.deletionReauthAfterMs,
    graceDays: GRACE_DAYS,
    scheduledFor: s.deletions.get(userId)?.scheduledFor ?? toInstant(app.now() + GRACE_DAYS * DAY),
    impact: {
      connections: [...s.connections.values()].filter((c) => c.tenantId === userId && c.status !== "disconnected").length,
      delegates: [...s.delegations.values()].filter((d) => d.tenantId === userId && live(d.status)).length,
      helping: [...s.delegations.values()].filter((d) => d.delegateUserId === userId && live(d.status)).length,
      calendars: [...s.calendars.values()].filter((c) => c.tenantId === userId).length,
      pendingProposals: [...s.proposals.values()].filter((p) => p.tenantId === userId && p.state === "pending").length,
    },
  };
}

/** The export file behind a temporary download address; the address itself is the credential. */
function sendExportFile(app: StandIn, res: ServerResponse, exportId: string, url: URL): void {
  const d = app.exportDownloads.get(url.searchParams.get("token") ?? "");
  if (!d || d.expiresAt <= app.now() || d.exportId !== exportId) throw new HttpError(404, "not_found", "This download link has expired.");
  const e = app.state.exports.find((x) => x.id === exportId && x.userId === d.userId);
  if (!e || exportView(app, e).state !== "ready") throw new HttpError(404, "not_found", "This export has expired.");
  const zip = buildExportArchive(app, d.userId);
  res.writeHead(200, {
    "content-type": "application/zip", "content-length": String(zip.byteLength), "cache-control": "no-store",
    "content-disposition": `attachment; filename="pellory-export-${exportId.slice(0, 36).replace(/[^0-9a-zA-Z-]/g, "")}.zip"`,
    "referrer-policy": "no-referrer",
  });
  res.end(Buffer.from(zip));
}

/** The account API: data exports and deletion. Answers true when it handled the request. */
export async function handleAccount(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<boolean> {
  const method = req.method ?? "GET";
  const file = /^\/account\/exports\/([^/]+)\/file$/.exec(path);
  if (file && method === "GET") { sendExportFile(app, res, decodeComponent(file[1]!), url); return true; }
  if (!path.startsWith("/account/")) return false;
  const { user, session } = requireUser(app, req);
  const mine = () => app.state.exports.filter((e) => e.userId === user.id).sort((a, b) => b.requestedAt - a.requestedAt);

  if (path === "/account/exports" && method === "GET") { sendJson(res, 200, { exports: mine().map((e) => exportView(app, e)) }); return true; }
  if (path === "/account/exports" && method === "POST") {
    await readFields(req);
    const today = mine().filter((e) => app.now() - e.requestedAt < DAY);
    if (today.length >= EXPORTS_PER_DAY) {
      const retryAfter = Math.ceil((today[today.length - 1]!.requestedAt + DAY - app.now()) / 1000);
      throw new HttpError(429, "rate_limited", "You can export your data three times a day.", { retryAfter });
    }
    const sizeBytes = buildExportArchive(app, user.id).byteLength;
    const e: AccountExport = { id: newId(app.now()), userId: user.id, requestedAt: app.now(), sizeBytes, failed: false };
    app.state.exports.push(e);
    appendAudit(app.state, user.id, app.now(), {
      actorType: "user", actorId: user.id, delegationId: null, action: "account.export", target: { type: "user", id: user.id },
      before: null, after: null, commandId: null, proposalId: null, undoOfAuditEventId: null,
    });
    sendJson(res, 200, { export: exportView(app, e) });
    return true;
  }
  const download = /^\/account\/exports\/([^/]+)\/download$/.exec(path);
  if (download && method === "POST") {
    await readFields(req);
    const e = mine().find((x) => x.id === decodeComponent(download[1]!));
    if (!e) throw new HttpError(404, "not_found", "That export does not exist.");
    if (exportView(app, e).state !== "ready") throw new HttpError(409, "not_ready", "That export is not ready to download.");
    const token = secretToken(24);
    app.exportDownloads.set(token, { exportId: e.id, userId: user.id, expiresAt: app.now() + DOWNLOAD_LINK_MS });
    sendJson(res, 200, { url: `${app.baseUrl}/account/exports/${encodeURIComponent(e.id)}/file?token=${encodeURIComponent(token)}` });
    return true;
  }
  if (path === "/account/deletion" && method === "GET") { sendJson(res, 200, deletionPreflight(app, user.id, session.createdAt)); return true; }
  if (path === "/account/deletion" && method === "POST") {
    const f = await readFields(req);
    const pre = deletionPreflight(app, user.id, session.createdAt);
    if (pre.reauthRequired) throw new HttpError(403, "reauth_required", "Sign in again before deleting your account.");
    const typed = typeof f.confirmEmail === "string" ? f.confirmEmail.trim().toLowerCase() : "";
    if (typed !== user.email.trim().toLowerCase()) throw new HttpError(400, "confirmation_mismatch", "That is not the address of this account.");
    sendJson(res, 200, { scheduledFor: scheduleDeletion(app, user.id) });
    return true;
  }
  return false;
}
