import type { IncomingMessage, ServerResponse } from "node:http";
import { liveTopic } from "@pellory/contract";
import type { StandIn } from "../app";
import { HttpError, readFields, sendJson, sessionTokenOf } from "../http/util";
import { toInstant } from "../lib/time";

/** GET /realtime/token: a connection token for the signed-in user's live channel. */
export function handleRealtimeToken(app: StandIn, req: IncomingMessage, res: ServerResponse): true {
  const session = app.sessions.get(sessionTokenOf(req), app.now());
  const user = session ? app.state.users.get(session.userId) : undefined;
  if (!session || !user) throw new HttpError(401, "unauthorized", "Sign in to continue.");
  const override = app.live.nextTokenAnswer;
  if (override) {
    app.live.nextTokenAnswer = null;
    res.writeHead(override.status, { "content-type": "application/json; charset=utf-8", "cache-control": "no-store" });
    res.end(override.body);
    return true;
  }
  const { token, expiresAt } = app.live.tokens.issue(user.id, app.now());
  sendJson(res, 200, { token, expiresAt: toInstant(expiresAt), userId: user.id });
  return true;
}

function bytesOf(f: Record<string, unknown>, text: string, base64: string): Buffer | null {
  if (typeof f[base64] === "string") return Buffer.from(f[base64] as string, "base64");
  if (typeof f[text] === "string") return Buffer.from(f[text] as string, "utf8");
  if (f[text] !== undefined) return Buffer.from(JSON.stringify(f[text]), "utf8");
  return null;
}

/** Test control of the live channel under /__test/live; answers false for other paths. */
export async function handleLiveTestControl(app: StandIn, req: IncomingMessage, res: ServerResponse, path: string): Promise<boolean> {
  if (path !== "/__test/live" && !path.startsWith("/__test/live/")) return false;
  const route = `${req.method ?? "GET"} ${path}`;
  if (route === "POST /__test/live/token-answer") {
    const f = await readFields(req);
    const status = f.status === undefined ? 200 : Number(f.status);
    if (!Number.isInteger(status) || status < 200 || status > 599) throw new HttpError(400, "invalid_request", "status must be 200 to 599");
    app.live.nextTokenAnswer = { status, body: bytesOf(f, "body", "bodyBase64") ?? Buffer.alloc(0) };
    sendJson(res, 200, { ok: true });
    return true;
  }
  const broker = app.live.broker;
  if (!broker) throw new HttpError(404, "not_found", "No live broker runs; start the stand-in with --broker-port.");
  switch (route) {
    case "GET /__test/live":
      sendJson(res, 200, {
        endpoint: broker.endpoint, authorizer: broker.authorizer, stage: broker.stage, ca: broker.ca,
        accepting: broker.accepting, connections: broker.connections(), attempts: broker.attempts, tlsFailures: broker.tlsFailures,
      });
      return true;
    case "POST /__test/live/publish": {
      const f = await readFields(req);
      let topic: string;
      if (typeof f.topic === "string") topic = f.topic;
      else if (typeof f.userId === "string") {
        try {
          topic = liveTopic(broker.stage, f.userId);
        } catch (e) {
          throw new HttpError(400, "invalid_request", (e as Error).message);
        }
      } else throw new HttpError(400, "invalid_request", "topic or userId is required");
      const payload = bytesOf(f, "payload", "payloadBase64");
      if (payload === null) throw new HttpError(400, "invalid_request", "payload or payloadBase64 is required");
      sendJson(res, 200, { topic, delivered: broker.publish(topic, payload) });
      return true;
    }
    case "POST /__test/live/drop": {
      const f = await readFields(req);
      sendJson(res, 200, { dropped: broker.drop(typeof f.userId === "string" ? f.userId : undefined) });
      return true;
    }
    case "POST /__test/live/accepting": {
      const f = await readFields(req);
      if (typeof f.accepting !== "boolean") throw new HttpError(400, "invalid_request", "accepting must be true or false");
      broker.accepting = f.accepting;
      sendJson(res, 200, { accepting: broker.accepting });
      return true;
    }
    default:
      throw new HttpError(404, "not_found", "Not found.");
  }
}
