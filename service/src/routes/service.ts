import type { IncomingMessage, ServerResponse } from "node:http";
import { Email } from "@pellory/contract";
import type { StandIn } from "../app";
import { newId, secretToken } from "../lib/ids";
import { parseInstant, toInstant } from "../lib/time";
import { HttpError, decodeComponent, escapeHtml, page, readFields, redirect, sendHtml, sendJson, sessionTokenOf } from "../http/util";
import { auditRows } from "../procedures/inbox";
import { beginConnectStart } from "../procedures/library";
import { flushOutbox } from "../procedures/writes";
import { handleRealtimeToken } from "../live";
import { makeCalendar, makeConnection } from "../store/seed";
import { handleAccount } from "../account/routes";
import { appendAudit } from "../store/state";

function userOf(app: StandIn, req: IncomingMessage) {
  const s = app.sessions.get(sessionTokenOf(req), app.now());
  const user = s ? app.state.users.get(s.userId) : undefined;
  return s && user ? { session: s, user } : null;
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
  // The account's address becomes the connection's e-mail, so it must be one the contract accepts.
  const email = typeof f.email === "string" && Email.safeParse(f.email.trim()).success ? f.email.trim() : null;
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
  // The link carries the connect's own state, so the app that started it can tell its own return from a forged one.
  finishConnect(app, res, rec, { nonce: state });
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
  if (await handleAccount(app, req, res, path, url)) return true;
  return handleConnect(app, req, res, path, url);
}
