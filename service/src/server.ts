import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { createHTTPHandler } from "@trpc/server/adapters/standalone";
import { TRPC_ERROR_CODES_BY_KEY } from "@trpc/server/rpc";
import { StandIn, defaultOptions, type StandInOptions } from "./app";
import { handleAuth, isAllowedOrigin } from "./auth/routes";
import { HttpError, cookies, sendError, sendJson, sessionTokenOf } from "./http/util";
import { handleServiceRoutes } from "./routes/service";
import { SESSION_COOKIE } from "./auth/sessions";
import { bearerDigest } from "./testControl/recorder";
import { handleTestControl } from "./testControl/routes";
import { handleLiveTestControl, startBroker, type RunningBroker } from "./live";
import { FAULT_CODES, TakenFaults } from "./testControl/faults";
import { settleAccounts } from "./account/routes";
import { appRouter } from "./trpc/router";
import type { Context } from "./trpc/init";

/** The port could not be had; the store was closed again. */
export class ListenError extends Error {}

export interface RunningStandIn {
  app: StandIn;
  url: string;
  port: number;
  broker: RunningBroker | null;
  close(): Promise<void>;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function applyCors(app: StandIn, req: IncomingMessage, res: ServerResponse): boolean {
  const origin = req.headers.origin;
  res.setHeader("vary", "Origin");
  if (!origin || !isAllowedOrigin(app, origin)) return false;
  res.setHeader("access-control-allow-origin", origin);
  res.setHeader("access-control-allow-credentials", "true");
  res.setHeader("access-control-expose-headers", "content-type");
  return true;
}

/** The procedures a tRPC request names, or null when its path does not decode. */
function procedurePaths(path: string): string[] | null {
  const rest = path.slice("/trpc/".length);
  try {
    return rest ? decodeURIComponent(rest).split(",") : [];
  } catch {
    return null;
  }
}

/** A request-level refusal in the shape tRPC clients read. */
function sendTrpcError(res: ServerResponse, code: "BAD_REQUEST" | "METHOD_NOT_SUPPORTED", message: string, headers: Record<string, string> = {}): void {
  sendJson(res, FAULT_CODES[code], { error: { message, code: TRPC_ERROR_CODES_BY_KEY[code], data: { code, httpStatus: FAULT_CODES[code] } } }, headers);
}

function requestUrl(req: IncomingMessage): URL {
  try {
    return new URL(req.url ?? "/", "http://127.0.0.1");
  } catch {
    throw new HttpError(400, "invalid_request", "The request target is not a valid address.");
  }
}

/**
 * Whatever a request changed is in the store before the first byte of its answer leaves, so a
 * client never sees a success that a crash would take back. A save that fails drops the answer.
 */
function saveBeforeAnswering(app: StandIn, res: ServerResponse): void {
  const writeHead = res.writeHead;
  const end = res.end;
  const saved = (): boolean => {
    try {
      app.save();
      app.live.flush();
      return true;
    } catch (e) {
      console.error(`stand-in: could not save to ${app.store.file ?? "memory"}: ${(e as Error).message}`);
      res.socket?.destroy();
      return false;
    }
  };
  res.writeHead = function (this: ServerResponse, ...args: unknown[]) {
    if (!saved()) return this;
    return (writeHead as (...a: unknown[]) => ServerResponse).apply(this, args);
  } as typeof res.writeHead;
  // An answer streamed in parts (a tRPC batch) may carry later changes.
  res.end = function (this: ServerResponse, ...args: unknown[]) {
    if (this.headersSent && !saved()) return this;
    return (end as (...a: unknown[]) => ServerResponse).apply(this, args);
  } as typeof res.end;
}

export async function startStandIn(overrides: Partial<StandInOptions> = {}): Promise<RunningStandIn> {
  const options: StandInOptions = { ...defaultOptions, ...overrides };
  const app = new StandIn(options);
  const trpc = createHTTPHandler({
    router: appRouter,
    basePath: "/trpc/",
    createContext: ({ req }): Context => {
      const token = sessionTokenOf(req);
      const session = app.sessions.get(token, app.now());
      return {
        app, req, userId: session && app.state.users.has(session.userId) ? session.userId : null, sessionToken: token,
        faults: takenFaults.get(req) ?? new TakenFaults(app.faults, []),
      };
    },
  });

  const takenFaults = new WeakMap<IncomingMessage, TakenFaults>();
  const sockets = new Set<Socket>();
  const handle = async (req: IncomingMessage, res: ServerResponse) => {
    saveBeforeAnswering(app, res);
    const url = requestUrl(req);
    const corsOk = applyCors(app, req, res);
    if (req.method === "OPTIONS") {
      if (corsOk) {
        res.setHeader("access-control-allow-methods", "GET, POST, OPTIONS");
        res.setHeader("access-control-allow-headers", req.headers["access-control-request-headers"] ?? "authorization, content-type");
        res.setHeader("access-control-max-age", "600");
      }
      res.writeHead(corsOk ? 204 : 403);
      res.end();
      return;
    }
    if (url.pathname === "/health") return sendJson(res, 200, { ok: true });
    // Test control too: a test sign-in after the clock passed a deletion's date must find it carried out, not cancel it.
    settleAccounts(app);
    if (url.pathname.startsWith("/__test/")) {
      if (!options.testControl) throw new HttpError(404, "not_found", "Not found.");
      if (await handleLiveTestControl(app, req, res, url.pathname)) return;
      return handleTestControl(app, req, res, url.pathname, url);
    }
    // Every route answers both at the root and under /api, so either form of API base works.
    const path = url.pathname.startsWith("/api/") ? url.pathname.slice(4) : url.pathname;
    const isTrpc = path.startsWith("/trpc/");
    const procedures = isTrpc ? procedurePaths(path) : [];
    const record = app.recorder.record({
      at: new Date(app.now()).toISOString(), method: req.method ?? "GET", path, query: Object.fromEntries(url.searchParams),
      procedures: procedures ?? [], origin: req.headers.origin ?? null,
      auth: req.headers.authorization ? (cookies(req).has(SESSION_COOKIE) ? "both" : "bearer") : cookies(req).has(SESSION_COOKIE) ? "cookie" : null,
      bearerSha256: bearerDigest(req.headers.authorization),
    }, req.headers);
    res.on("finish", () => { record.status = res.statusCode; });
    res.on("close", () => { if (!res.writableFinished) record.gone = true; });

    if (isTrpc) {
      if (!procedures) return sendTrpcError(res, "BAD_REQUEST", "The procedure path has a bad percent-encoding.");
      if (req.method !== "GET" && req.method !== "POST") {
        return sendTrpcError(res, "METHOD_NOT_SUPPORTED", `The ${req.method} method is not supported here.`, { allow: "GET, POST, OPTIONS" });
      }
      const dropping = procedures.find((p) => app.faults.peek(p, true)?.drop);
      if (dropping) {
        const f = app.faults.take(dropping, true)!;
        if (f.delayMs) await sleep(f.delayMs);
        req.socket.destroy();
        return;
      }
      const taken = new TakenFaults(app.faults, procedures.filter((p) => Object.hasOwn(appRouter._def.procedures, p)));
      if (taken.delayMs) await sleep(taken.delayMs);
      if (taken.hold) await app.faults.held();
      takenFaults.set(req, taken);
      req.url = path + url.search;
      trpc(req, res);
      return;
    }
    const fault = app.faults.take(path, false);
    if (fault) {
      if (fault.delayMs) await sleep(fault.delayMs);
      if (fault.kill) process.kill(process.pid, "SIGKILL");
      if (fault.drop) { req.socket.destroy(); return; }
      if (fault.code && fault.plainText) {
        res.writeHead(FAULT_CODES[fault.code], { "content-type": "text/plain; charset=utf-8" });
        res.end(`${fault.code}: the service is not answering properly.`);
        return;
      }
      if (fault.code) throw new HttpError(FAULT_CODES[fault.code], fault.code.toLowerCase(), fault.message ?? `injected ${fault.code}`);
    }
    if (path.startsWith("/auth/") && (await handleAuth(app, req, res, path, url))) return;
    if (await handleServiceRoutes(app, req, res, path, url)) return;
    throw new HttpError(404, "not_found", "Not found.");
  };

  const server: Server = createServer((req, res) => {
    handle(req, res).catch((e: unknown) => {
      if (res.headersSent) { res.end(); return; }
      if (e instanceof HttpError) sendError(res, e);
      else {
        console.error("stand-in: unexpected error:", e);
        sendError(res, new HttpError(500, "internal", "Something went wrong in the service."));
      }
    });
  });
  // Longer than clients keep idle sockets, so a client never reuses one the server is closing.
  server.keepAliveTimeout = 65_000;
  server.headersTimeout = 66_000;
  server.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, "127.0.0.1", () => resolve());
  }).catch((e: unknown) => {
    app.store.close();
    throw new ListenError((e as Error).message);
  });
  const port = (server.address() as AddressInfo).port;
  const url = `http://127.0.0.1:${port}`;
  app.baseUrl = options.publicOrigin ?? url;
  const broker = options.broker
    ? await startBroker({ port: options.broker.port, stage: options.broker.stage ?? "dev", authorizer: options.broker.authorizer ?? "pellory-live", tokens: app.live.tokens, now: () => app.now() })
      .catch((e: unknown) => { server.close(); app.store.close(); throw new ListenError(`live broker: ${(e as Error).message}`); })
    : null;
  app.live.broker = broker;
  app.live.flush();
  return {
    app, url, port, broker,
    close: () => new Promise<void>((resolve) => {
      void broker?.close();
      server.close(() => {
        try {
          app.save();
        } catch (e) {
          console.error(`stand-in: could not save to ${app.store.file ?? "memory"}: ${(e as Error).message}`);
        } finally {
          app.store.close();
          resolve();
        }
      });
      for (const s of sockets) s.destroy();
    }),
  };
}
