import type { IncomingMessage, ServerResponse } from "node:http";
import { TRPCError } from "@trpc/server";
import type { StandIn } from "../app";
import { HttpError, readFields, sendJson } from "../http/util";
import { newId } from "../lib/ids";
import type { WriteResult } from "../store/types";

export const WRITE_PROCEDURES = ["write.create", "write.update", "write.move", "write.delete", "write.undo"] as const;
export type WriteProcedure = (typeof WRITE_PROCEDURES)[number];
const KINDS = ["applied", "queued", "proposal", "conflict"] as const;
type AnswerKind = (typeof KINDS)[number];

/** A write answered with a chosen result instead of being run: nothing is stored, nothing is recorded in the audit chain. */
export interface ScriptedAnswer {
  procedure: WriteProcedure;
  kind: AnswerKind;
  /** The event the answer names; absent: the call's target, else a new id. */
  eventId?: string;
  times?: number;
  hits: number;
}

/** One write call that reached the write path: what it asked for and how it was answered. */
export interface LoggedWrite {
  seq: number;
  procedure: WriteProcedure;
  viewerId: string;
  input: unknown;
  result: WriteResult | null;
  error: { code: string; message: string } | null;
  scripted: boolean;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

export class WriteControl {
  private answers: ScriptedAnswer[] = [];
  private log: LoggedWrite[] = [];
  private seq = 0;

  script(answer: Omit<ScriptedAnswer, "hits">): ScriptedAnswer {
    const a = { ...answer, hits: 0 };
    this.answers.push(a);
    return a;
  }

  /** Runs a write call, or answers it as scripted, and logs it either way. */
  run(nowMs: number, procedure: WriteProcedure, viewerId: string, input: unknown, call: () => WriteResult): WriteResult {
    const entry: LoggedWrite = { seq: ++this.seq, procedure, viewerId, input: structuredClone(input), result: null, error: null, scripted: false };
    this.log.push(entry);
    if (this.log.length > 2000) this.log.shift();
    const scripted = this.take(procedure);
    try {
      entry.result = scripted ? answerOf(scripted, input, nowMs) : call();
      entry.scripted = scripted !== null;
      return entry.result;
    } catch (e) {
      entry.error = { code: e instanceof TRPCError ? e.code : "INTERNAL_SERVER_ERROR", message: (e as Error).message };
      throw e;
    }
  }

  entries(since: number): LoggedWrite[] {
    return this.log.filter((w) => w.seq > since);
  }

  clear(): void {
    this.answers = [];
    this.clearLog();
  }

  clearLog(): void {
    this.log = [];
  }

  private take(procedure: WriteProcedure): ScriptedAnswer | null {
    const a = this.answers.find((x) => x.procedure === procedure);
    if (!a) return null;
    a.hits += 1;
    if (a.times !== undefined && a.hits >= a.times) this.answers = this.answers.filter((x) => x !== a);
    return a;
  }
}

function answerOf(a: ScriptedAnswer, input: unknown, nowMs: number): WriteResult {
  const target = (input as { eventId?: unknown }).eventId;
  const eventId = a.eventId ?? (typeof target === "string" ? target : newId(nowMs));
  switch (a.kind) {
    case "applied": return { kind: "applied", id: newId(nowMs), eventId };
    case "queued": return { kind: "queued", id: newId(nowMs), eventId: a.eventId ?? (typeof target === "string" ? target : null), reason: "outbox" };
    case "proposal": return { kind: "proposal", id: newId(nowMs) };
    case "conflict": return { kind: "conflict", id: newId(nowMs), eventId, remoteEtag: '"ffffffff"' };
  }
}

function parseAnswer(f: Record<string, unknown>): Omit<ScriptedAnswer, "hits"> {
  if (typeof f.procedure !== "string" || !(WRITE_PROCEDURES as readonly string[]).includes(f.procedure)) {
    throw new HttpError(400, "invalid_request", `procedure must be one of ${WRITE_PROCEDURES.join(", ")}`);
  }
  if (typeof f.kind !== "string" || !(KINDS as readonly string[]).includes(f.kind)) throw new HttpError(400, "invalid_request", `kind must be one of ${KINDS.join(", ")}`);
  const a: Omit<ScriptedAnswer, "hits"> = { procedure: f.procedure as WriteProcedure, kind: f.kind as AnswerKind };
  if (f.eventId !== undefined) {
    if (typeof f.eventId !== "string" || !UUID.test(f.eventId)) throw new HttpError(400, "invalid_request", "eventId must be a UUID");
    a.eventId = f.eventId;
  }
  if (f.times !== undefined) {
    if (typeof f.times !== "number" || !Number.isInteger(f.times) || f.times < 1) throw new HttpError(400, "invalid_request", "times must be a positive integer");
    a.times = f.times;
  }
  return a;
}

/** The write-answer and write-log routes of test control; false for any other route. */
export async function handleWriteControl(app: StandIn, req: IncomingMessage, res: ServerResponse, route: string, url: URL): Promise<boolean> {
  switch (route) {
    case "POST /__test/write-answers":
      sendJson(res, 200, { answer: app.writeControl.script(parseAnswer(await readFields(req))) });
      return true;
    case "GET /__test/writes":
      sendJson(res, 200, { writes: app.writeControl.entries(Number(url.searchParams.get("since") ?? 0) || 0) });
      return true;
    case "DELETE /__test/writes":
      app.writeControl.clearLog();
      sendJson(res, 200, { ok: true });
      return true;
    default:
      return false;
  }
}
