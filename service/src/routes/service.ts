import type { IncomingMessage, ServerResponse } from "node:http";
import type { StandIn } from "../app";
import { newId, secretToken } from "../lib/ids";
import { parseInstant, toInstant } from "../lib/time";
import { HttpError, decodeComponent, escapeHtml, page, readFields, redirect, sendHtml, sendJson, sessionTokenOf } from "../http/util";
import { auditRows } from "../procedures/inbox";
import { beginConnectStart } from "../procedures/library";
import { flushOutbox } from "../procedures/writes";
import { handleRealtimeToken } from "../live";
import { makeCalendar, makeConnection } from "../store/seed";
import { appendAudit } from "../store/state";

const DAY = 86_400_000;
const EXPORTS_PER_DAY = 3;
const GRACE_DAYS = 7;

function userOf(app: StandIn, req: IncomingMessage) {
  const s = app.sessions.get(sessionTokenOf(req), app.now());
  const user = s ? app.state.users.get(s.userId) : undefined;
  return s && user ? { session: s, user } : null;
}

function requireUser(app: StandIn, req: IncomingMessage) {
  const who = userOf(app, req);
  if (!who) throw new HttpError(401, "unauthorized", "Sign in to continue.");
  return who;
}

/** An export moves from queued to running to ready as time passes; it can be downloaded for a day. */
function exportView(app: StandIn, e: { id: string; requestedAt: number; sizeBytes: number; failed: boolean }) {
  const age = app.now() - e.requestedAt;
  const state = e.failed ? "failed" : age < 1000 ? "queued" : age < 3000 ? "running" : age < 3000 + DAY ? "ready" : "expired";
  return {
    id: e.id, state, requestedAt: toInstant(e.requestedAt), sizeBytes: state === "ready" ? e.sizeBytes : null,
    expiresAt: state === "ready" || state === "expired" ? toInstant(e.requestedAt + 3000 + DAY) : null,
  };
}

function userData(app: StandIn, userId: string): unknown {
  const s = app.state;
  const calendars = [...s.calendars.values()].filter((c) => c.tenantId === userId);
  const ids = new Set(calendars.map((c) => c.id));
  return {
    profile: s.users.get(userId), preferences: s.prefs.get(userId),
    connections: [...s.connections.values()].filter((c) => c.tenantId === userId).map(({ scopes: _s, ...c }) => c),
    calendars, events: [...s.events.values()].filter((e) => ids.has(e.calendarId) && e.deletedAt === null),
    sets: [...s.sets.values()].filter((x) => x.userId === userId),
    delegations: [...s.delegations.values()].filter((d) => d.tenantId === userId || d.delegateUserId === userId),
    proposals: [...s.proposals.values()].filter((p) => p.tenantId === userId || p.proposedByUserId === userId),
    activity: s.audit.filter((a) => a.tenantId === userId),
  };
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

async function handleAccount(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string): Promise<boolean> {
  const method = req.method ?? "GET";
  const file = /^\/account\/exports\/([^/]+)\/file$/.exec(path);
  if (file && method === "GET") return false;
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
    const e = { id: newId(app.now()), userId: user.id, requestedAt: app.now(), sizeBytes: Buffer.byteLength(JSON.stringify(userData(app, user.id))), failed: false };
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
    app.exportDownloads.set(token, { exportId: e.id, userId: user.id, expiresAt: app.now() + 5 * 60_000 });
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
    const scheduledFor = toInstant(app.now() + GRACE_DAYS * DAY);
    app.state.deletions.set(user.id, { userId: user.id, scheduledFor });
    for (const d of app.state.delegations.values()) {
      if ((d.tenantId === user.id || d.delegateUserId === user.id) && d.status === "active") {
        d.status = "suspended"; d.suspendedAt = toInstant(app.now()); app.state.suspensions.set(d.id, "account_deletion");
      }
    }
    appendAudit(app.state, user.id, app.now(), {
      actorType: "user", actorId: user.id, delegationId: null, action: "account.delete", target: { type: "user", id: user.id },
      before: null, after: { scheduledFor }, commandId: null, proposalId: null, undoOfAuditEventId: null,
    });
    app.sessions.revokeUser(user.id);
    sendJson(res, 200, { scheduledFor });
    return true;
  }
  return false;
}

function csv(rows: unknown[][]): string {
  return rows.map((r) => r.map((v) => {
    const s = v === null || v === undefined ? "" : typeof v === "string" ? v : JSON.stringify(v);
    return /[",\n\r]/.test(s) || /^[=+\-@]/.test(s) ? `"${(/^[=+\-@]/.test(s) ? "'" : "") + s.replaceAll('"', '""')}"` : s;
  }).join(",")).join("\r\n");
}

function consentPage(app: StandIn, state: string, provider: string, email: string): string {
  const name = { google: "Google", microsoft: "Microsoft", zoho: "Zoho" }[provider] ?? provider;
  return page(`Connect ${name}`, `
<h1>${escapeHtml(name)} (local stand-in)</h1>
<p>Pellory asks to read and write the calendars of this ${escapeHtml(name)} account.</p>
<form method="post" action="/oauth/${escapeHtml(provider)}/consent">
<input type="hidden" name="state" value="${escapeHtml(state)}">
<label for="email">Account</label>
<input id="email" name="email" type="email" required value="${escapeHtml(email)}">
<button type="submit" name="decision" value="allow">Allow</button>
<button type="submit" name="decision" value="deny" class="secondary" formnovalidate>Cancel</button>
</form>`);
}

function finishConnect(app: StandIn, res: ServerResponse, rec: { client: "web" | "desktop"; provider: string }, outcome: { error?: string; nonce?: string }) {
  if (rec.client === "desktop") {
    const q = new URLSearchParams(outcome.error ? { error: outcome.error, provider: rec.provider } : { nonce: outcome.nonce ?? "", provider: rec.provider });
    redirect(res, `pellory://oauth/done?${q}`);
  } else {
    const q = new URLSearchParams(outcome.error ? { error: outcome.error, provider: rec.provider } : { connected: rec.provider });
    redirect(res, `${app.options.webOrigin}/settings/connections?${q}`);
  }
}

async function handleConnect(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<boolean> {
  const start = /^\/oauth\/(google|microsoft|zoho)\/start$/.exec(path);
  if (start && req.method === "GET") {
    const provider = start[1] as "google" | "microsoft" | "zoho";
    const client = url.searchParams.get("client") === "desktop" ? "desktop" : "web";
    const who = userOf(app, req);
    if (!who) { finishConnect(app, res, { client, provider }, { error: "signin_required" }); return true; }
    const connectionId = url.searchParams.get("connection");
    const conn = connectionId ? app.state.connections.get(connectionId) : undefined;
    if (connectionId && (!conn || conn.tenantId !== who.user.id)) { finishConnect(app, res, { client, provider }, { error: "wrong_account" }); return true; }
    const { authorizeUrl } = beginConnectStart(app, { userId: who.user.id, provider, connectionId: conn?.id ?? null, client, dcLocation: null });
    redirect(res, authorizeUrl);
    return true;
  }
  const consent = /^\/oauth\/(google|microsoft|zoho)\/consent$/.exec(path);
  if (!consent) return false;
  const provider = consent[1] as "google" | "microsoft" | "zoho";
  if (req.method === "GET") {
    const state = url.searchParams.get("state") ?? "";
    const rec = app.connectStarts.get(state);
    if (!rec || rec.expiresAt <= app.now() || rec.provider !== provider) { sendHtml(res, 400, page("Link expired", "<h1>This link has expired</h1><p>Start connecting again from Pellory.</p>")); return true; }
    const existing = rec.connectionId ? app.state.connections.get(rec.connectionId) : undefined;
    const user = app.state.users.get(rec.userId)!;
    sendHtml(res, 200, consentPage(app, state, provider, existing?.email ?? `${user.email.split("@")[0]}@${provider}.example`));
    return true;
  }
  const f = await readFields(req);
  const state = typeof f.state === "string" ? f.state : "";
  const rec = app.connectStarts.get(state);
  app.connectStarts.delete(state);
  if (!rec || rec.expiresAt <= app.now() || rec.provider !== provider) { sendHtml(res, 400, page("Link expired", "<h1>This link has expired</h1><p>Start connecting again from Pellory.</p>")); return true; }
  if (f.decision !== "allow") { finishConnect(app, res, rec, { error: "access_denied" }); return true; }
  const email = typeof f.email === "string" && /^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(f.email.trim()) ? f.email.trim() : null;
  if (!email) { finishConnect(app, res, rec, { error: "invalid_request" }); return true; }
  const now = app.now();
  const at = toInstant(now);
  if (rec.connectionId) {
    const conn = app.state.connections.get(rec.connectionId);
    if (!conn || (conn.email && conn.email.toLowerCase() !== email.toLowerCase())) { finishConnect(app, res, rec, { error: "wrong_account" }); return true; }
    conn.status = "active"; conn.lastError = null; conn.lastSyncAt = at; conn.updatedAt = at;
    flushOutbox(app, conn.id);
    appendAudit(app.state, rec.userId, now, { actorType: "user", actorId: rec.userId, delegationId: null, action: "connection.reauth", target: { type: "connection", id: conn.id }, before: null, after: null, commandId: null, proposalId: null, undoOfAuditEventId: null });
  } else {
    const conn = makeConnection(rec.userId, newId(now), provider, email, email.split("@")[0]!, at, { dcLocation: provider === "zoho" ? (rec.dcLocation ?? "us") : null });
    app.state.connections.set(conn.id, conn);
    const first = ![...app.state.calendars.values()].some((c) => c.tenantId === rec.userId);
    const names = provider === "google" ? ["Calendar", "Birthdays"] : provider === "microsoft" ? ["Calendar", "Team"] : ["Personal"];
    names.forEach((name, i) => {
      const c = makeCalendar(rec.userId, newId(now + i), conn.id, i === 0 ? email : name, ["#1A73E8", "#33B679", "#F6BF26"][i % 3]!, at, { isPrimary: i === 0, isDefault: first && i === 0 });
      app.state.calendars.set(c.id, c);
    });
    appendAudit(app.state, rec.userId, now, { actorType: "user", actorId: rec.userId, delegationId: null, action: "connection.connect", target: { type: "connection", id: conn.id }, before: null, after: null, commandId: null, proposalId: null, undoOfAuditEventId: null });
  }
  finishConnect(app, res, rec, { nonce: secretToken(12) });
  return true;
}

/** Routes that are not procedures and not sign-in. Answers true when it handled the request. */
export async function handleServiceRoutes(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<boolean> {
  const method = req.method ?? "GET";
  if (path === "/realtime/token" && method === "GET") return handleRealtimeToken(app, req, res);
  if (path === "/push/vapid-public-key" && method === "GET") {
    sendJson(res, 200, { publicKey: app.pushKeys.publicKey });
    return true;
  }
  const auditFile = /^\/audit\/export\/([^/]+)$/.exec(path);
  if (auditFile && method === "GET") {
    const token = decodeComponent(auditFile[1]!);
    const job = app.auditExports.get(token);
    if (!job || job.expiresAt <= app.now()) throw new HttpError(404, "not_found", "This download link has expired.");
    const from = parseInstant(job.from);
    const to = parseInstant(job.to);
    const rows = auditRows(app, job.userId, job.principalId).filter((a) => parseInstant(a.at) >= from && parseInstant(a.at) < to).reverse();
    const name = `pellory-activity-${job.from.slice(0, 10)}-${job.to.slice(0, 10)}.${job.format}`;
    const body = job.format === "json" ? JSON.stringify(rows, null, 2)
      : csv([["seq", "at", "action", "actorType", "actorId", "targetType", "targetId", "delegationId", "hash"],
        ...rows.map((a) => [a.seq, a.at, a.action, a.actorType, a.actorId, a.target.type, a.target.id, a.delegationId, a.hash])]);
    res.writeHead(200, { "content-type": job.format === "json" ? "application/json; charset=utf-8" : "text/csv; charset=utf-8", "content-disposition": `attachment; filename="${name}"`, "cache-control": "no-store" });
    res.end(body);
    return true;
  }
  const exportFile = /^\/account\/exports\/([^/]+)\/file$/.exec(path);
  if (exportFile && method === "GET") {
    const d = app.exportDownloads.get(url.searchParams.get("token") ?? "");
    if (!d || d.expiresAt <= app.now() || d.exportId !== decodeComponent(exportFile[1]!)) throw new HttpError(404, "not_found", "This download link has expired.");
    res.writeHead(200, { "content-type": "application/json; charset=utf-8", "content-disposition": `attachment; filename="pellory-export-${d.exportId}.json"`, "cache-control": "no-store" });
    res.end(JSON.stringify(userData(app, d.userId), null, 2));
    return true;
  }
  if (await handleAccount(app, req, res, path)) return true;
  return handleConnect(app, req, res, path, url);
}
