import type { IncomingMessage, ServerResponse } from "node:http";
import { z } from "zod";
import type { StandIn } from "../app";
import { newId, secretToken } from "../lib/ids";
import { toInstant } from "../lib/time";
import {
  HttpError, bearerToken, clearedSessionCookie, cookies, escapeHtml, page, readFields, redirect, sendHtml, sendJson,
  sessionCookie,
} from "../http/util";
import { cancelPendingDeletion } from "../account/deletion";
import { defaultPrefs, newUser } from "../store/seed";
import { CODE_CHALLENGE } from "./desktopCodes";
import { SESSION_COOKIE } from "./sessions";

const Email = z.email().max(320);
const STATE = /^[A-Za-z0-9._~-]{1,512}$/;
const SOCIAL = ["google", "microsoft", "apple"] as const;
const FLOW_MS = 10 * 60_000;

/** Finds the user of an address, or opens an account for it (a first sign-in is a sign-up). */
export function userForEmail(app: StandIn, email: string) {
  const found = app.userByEmail(email);
  if (found) return found;
  const at = toInstant(app.now());
  const user = newUser(newId(app.now()), email.trim(), null, at);
  app.state.users.set(user.id, user);
  app.state.prefs.set(user.id, defaultPrefs(user.id, at));
  return user;
}

function startBrowserSession(app: StandIn, userId: string): string {
  cancelPendingDeletion(app, userId);
  const { token, session } = app.sessions.create(userId, app.now());
  return sessionCookie(token, Math.floor((session.expiresAt - app.now()) / 1000));
}

/** Where a browser flow may return: a path on the web app, or an address on an allowed origin. */
export function safeReturn(app: StandIn, url: string | undefined | null, fallbackPath = "/"): string | null {
  const target = url && url.trim() !== "" ? url.trim() : fallbackPath;
  if (target.startsWith("/") && !target.startsWith("//") && !target.includes("\\")) return app.options.webOrigin + target;
  let parsed: URL;
  try { parsed = new URL(target); } catch { return null; }
  return isAllowedOrigin(app, parsed.origin, parsed.protocol) ? parsed.href : null;
}

export function isAllowedOrigin(app: StandIn, origin: string, protocol?: string): boolean {
  const scheme = (protocol ?? (() => { try { return new URL(origin).protocol; } catch { return ""; } })()).replace(/:$/, "");
  return app.options.allowedOrigins.includes(origin) || app.options.appSchemes.includes(scheme);
}

function withQuery(url: string, params: Record<string, string>): string {
  const u = new URL(url);
  for (const [k, v] of Object.entries(params)) u.searchParams.set(k, v);
  return u.href;
}

function signInPageOf(app: StandIn, callback: string | null): string {
  try { return new URL("/signin", callback ?? app.options.webOrigin).href; } catch { return `${app.options.webOrigin}/signin`; }
}

function signedInUser(app: StandIn, req: IncomingMessage) {
  const s = app.sessions.get(cookies(req).get(SESSION_COOKIE) ?? null, app.now());
  return s ? app.state.users.get(s.userId) ?? null : null;
}

function desktopForm(app: StandIn, q: { state: string; challenge: string }, email: string, error?: string): string {
  return page("Sign in to Pellory", `
<h1>Sign in to Pellory</h1>
<p class="note">The Pellory app on this computer asked to sign you in.</p>
${error ? `<p class="error" role="alert">${escapeHtml(error)}</p>` : ""}
<form method="post" action="/auth/desktop/login">
<input type="hidden" name="state" value="${escapeHtml(q.state)}">
<input type="hidden" name="code_challenge" value="${escapeHtml(q.challenge)}">
<input type="hidden" name="code_challenge_method" value="S256">
<label for="email">E-mail</label>
<input id="email" name="email" type="email" autocomplete="email" required value="${escapeHtml(email)}">
<button type="submit">Sign in</button>
</form>
<p class="note">This local service signs in any address you type; a new address gets a new, empty account.</p>`);
}

function checkDesktopQuery(fields: Record<string, unknown>): { state: string; challenge: string } | null {
  const state = typeof fields.state === "string" ? fields.state : "";
  const challenge = typeof fields.code_challenge === "string" ? fields.code_challenge : "";
  if (!STATE.test(state) || !CODE_CHALLENGE.test(challenge) || fields.code_challenge_method !== "S256") return null;
  return { state, challenge };
}

const BAD_DESKTOP_LINK = page("Sign-in link not valid", `<h1>This sign-in link is not valid</h1><p>Start signing in again from the Pellory app.</p>`);

/** Routes under /auth. Answers true when it handled the request. */
export async function handleAuth(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string, url: URL): Promise<boolean> {
  const method = req.method ?? "GET";

  if (path === "/auth/desktop/login" && method === "GET") {
    const q = checkDesktopQuery(Object.fromEntries(url.searchParams));
    if (!q) { sendHtml(res, 400, BAD_DESKTOP_LINK); return true; }
    const who = signedInUser(app, req);
    sendHtml(res, 200, desktopForm(app, q, who?.email ?? [...app.state.users.values()][0]?.email ?? ""));
    return true;
  }

  if (path === "/auth/desktop/login" && method === "POST") {
    const fields = await readFields(req);
    const q = checkDesktopQuery(fields);
    if (!q) { sendHtml(res, 400, BAD_DESKTOP_LINK); return true; }
    const email = Email.safeParse(typeof fields.email === "string" ? fields.email.trim() : "");
    if (!email.success) { sendHtml(res, 400, desktopForm(app, q, String(fields.email ?? ""), "Type a valid e-mail address.")); return true; }
    const user = userForEmail(app, email.data);
    cancelPendingDeletion(app, user.id);
    const { code } = app.desktopCodes.issue(user.id, q.challenge, app.now());
    const target = `pellory://auth/callback?code=${encodeURIComponent(code)}&state=${encodeURIComponent(q.state)}`;
    res.writeHead(303, { location: target, "cache-control": "no-store", "content-type": "text/html; charset=utf-8" });
    res.end(page("Back to Pellory", `<h1>You’re signed in</h1><p><a href="${escapeHtml(target)}">Return to the Pellory app</a>.</p>`));
    return true;
  }

  if (path === "/auth/get-session" && method === "GET") {
    const token = bearerToken(req) ?? cookies(req).get(SESSION_COOKIE) ?? null;
    const s = app.sessions.get(token, app.now());
    const user = s ? app.state.users.get(s.userId) : undefined;
    if (!s || !user) { sendJson(res, 200, null); return true; }
    sendJson(res, 200, {
      session: { userId: user.id, createdAt: toInstant(s.createdAt), expiresAt: toInstant(s.expiresAt), updatedAt: toInstant(s.createdAt) },
      user: { id: user.id, email: user.email, name: user.name ?? "", emailVerified: user.emailVerified, image: user.image, createdAt: user.createdAt, updatedAt: user.updatedAt },
    });
    return true;
  }

  if (path === "/auth/sign-out" && method === "POST") {
    // Ends the session the request carries, whether it came as a cookie or as a bearer token.
    const bearer = bearerToken(req);
    const cookie = cookies(req).get(SESSION_COOKIE);
    if (bearer) app.sessions.revoke(bearer);
    if (cookie) app.sessions.revoke(cookie);
    sendJson(res, 200, { success: true }, { "set-cookie": clearedSessionCookie() });
    return true;
  }

  if (path === "/auth/sign-in/magic-link" && method === "POST") {
    const f = await readFields(req);
    const email = Email.safeParse(typeof f.email === "string" ? f.email.trim() : "");
    if (!email.success) throw new HttpError(400, "INVALID_EMAIL", "Type a valid e-mail address.");
    if (app.reviewCodes.has(email.data.toLowerCase())) { sendJson(res, 200, { status: true, next: "code" }); return true; }
    const callback = safeReturn(app, typeof f.callbackURL === "string" ? f.callbackURL : null);
    const errorCallback = typeof f.errorCallbackURL === "string" ? safeReturn(app, f.errorCallbackURL) : null;
    if (!callback) throw new HttpError(400, "INVALID_CALLBACK_URL", "That return address is not allowed.");
    const token = app.magicLinks.issue(email.data, callback, errorCallback, app.now());
    const link = `${app.baseUrl}/auth/magic-link/verify?token=${encodeURIComponent(token)}&callbackURL=${encodeURIComponent(callback)}`;
    app.magicLinks.deliver({ to: email.data, subject: "Your Pellory sign-in link", url: link, at: app.now() });
    sendJson(res, 200, { status: true });
    return true;
  }

  if (path === "/auth/magic-link/verify" && method === "GET") {
    const r = app.magicLinks.redeem(url.searchParams.get("token") ?? "", app.now());
    if (!r.ok) {
      const target = r.errorCallbackURL ?? signInPageOf(app, r.callbackURL);
      redirect(res, withQuery(target, { error: r.reason }));
      return true;
    }
    const user = userForEmail(app, r.email);
    redirect(res, r.callbackURL, { "set-cookie": startBrowserSession(app, user.id) });
    return true;
  }

  if (path === "/auth/sign-in/review-code" && method === "POST") {
    const f = await readFields(req);
    const email = typeof f.email === "string" ? f.email.trim().toLowerCase() : "";
    const expected = app.reviewCodes.get(email);
    if (!expected || typeof f.code !== "string" || f.code.trim() !== expected) {
      throw new HttpError(401, "INVALID_CODE", "That code is not right. Check it and try again.");
    }
    const user = userForEmail(app, email);
    sendJson(res, 200, { status: true }, { "set-cookie": startBrowserSession(app, user.id) });
    return true;
  }

  if (path === "/auth/sign-in/social" && method === "POST") {
    const f = await readFields(req);
    const provider = typeof f.provider === "string" ? f.provider : "";
    if (!(SOCIAL as readonly string[]).includes(provider)) throw new HttpError(400, "PROVIDER_NOT_FOUND", "That sign-in provider is not offered.");
    const callback = safeReturn(app, typeof f.callbackURL === "string" ? f.callbackURL : null);
    const errorCallback = safeReturn(app, typeof f.errorCallbackURL === "string" ? f.errorCallbackURL : null, "/signin");
    if (!callback || !errorCallback) throw new HttpError(400, "INVALID_CALLBACK_URL", "That return address is not allowed.");
    const flow = secretToken(24);
    app.socialFlows.set(flow, { provider, callbackURL: callback, errorCallbackURL: errorCallback, expiresAt: app.now() + FLOW_MS });
    sendJson(res, 200, { url: `${app.baseUrl}/auth/social/${provider}?flow=${encodeURIComponent(flow)}`, redirect: true });
    return true;
  }

  const social = /^\/auth\/social\/(google|microsoft|apple)$/.exec(path);
  if (social) {
    const providerName = { google: "Google", microsoft: "Microsoft", apple: "Apple" }[social[1] as "google"];
    if (method === "GET") {
      const flowId = url.searchParams.get("flow") ?? "";
      const flow = app.socialFlows.get(flowId);
      if (!flow || flow.expiresAt <= app.now()) { sendHtml(res, 400, page("Sign-in expired", "<h1>This sign-in has expired</h1><p>Go back and start again.</p>")); return true; }
      const seeded = [...app.state.users.values()][0];
      sendHtml(res, 200, page(`Sign in with ${providerName}`, `
<h1>${escapeHtml(providerName)} (local stand-in)</h1>
<p>Pellory wants to sign you in with your ${escapeHtml(providerName)} account.</p>
<form method="post" action="/auth/social/${social[1]}">
<input type="hidden" name="flow" value="${escapeHtml(flowId)}">
<label for="email">Account</label>
<input id="email" name="email" type="email" required value="${escapeHtml(seeded?.email ?? "")}">
<button type="submit" name="decision" value="allow">Continue</button>
<button type="submit" name="decision" value="deny" class="secondary" formnovalidate>Cancel</button>
</form>`));
      return true;
    }
    if (method === "POST") {
      const f = await readFields(req);
      const flowId = typeof f.flow === "string" ? f.flow : "";
      const flow = app.socialFlows.get(flowId);
      app.socialFlows.delete(flowId);
      if (!flow || flow.expiresAt <= app.now() || flow.provider !== social[1]) { sendHtml(res, 400, page("Sign-in expired", "<h1>This sign-in has expired</h1><p>Go back and start again.</p>")); return true; }
      if (f.decision !== "allow") { redirect(res, withQuery(flow.errorCallbackURL, { error: "access_denied" })); return true; }
      const email = Email.safeParse(typeof f.email === "string" ? f.email.trim() : "");
      if (!email.success) { redirect(res, withQuery(flow.errorCallbackURL, { error: "invalid" })); return true; }
      const user = userForEmail(app, email.data);
      redirect(res, flow.callbackURL, { "set-cookie": startBrowserSession(app, user.id) });
      return true;
    }
  }

  if (path === "/auth/passkey/generate-authenticate-options" || path === "/auth/passkey/verify-authentication") {
    throw new HttpError(400, "PASSKEY_NOT_AVAILABLE", "Passkeys are not set up for any account on this server. Use an e-mailed link instead.");
  }
  return false;
}

