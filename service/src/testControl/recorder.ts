import { sha256Hex } from "../lib/ids";

export interface RecordedRequest {
  seq: number;
  at: string;
  method: string;
  path: string;
  query: Record<string, string>;
  /** Procedure paths of a tRPC request, in batch order. */
  procedures: string[];
  origin: string | null;
  /** "bearer", "cookie", "both" or null: how the request tried to authenticate. */
  auth: "bearer" | "cookie" | "both" | null;
  /** SHA-256 hex of the bearer token, so tests can match it without the service keeping it in clear. */
  bearerSha256: string | null;
  /** Headers other than authorization and cookie, lower-cased. */
  headers: Record<string, string>;
  status: number | null;
  /** The client closed the connection before the answer was sent. */
  gone: boolean;
}

const HIDDEN = new Set(["authorization", "cookie"]);

export class Recorder {
  private items: RecordedRequest[] = [];
  private seq = 0;

  record(entry: Omit<RecordedRequest, "seq" | "status" | "headers" | "gone">, rawHeaders: Record<string, string | string[] | undefined>): RecordedRequest {
    const headers: Record<string, string> = {};
    for (const [k, v] of Object.entries(rawHeaders)) {
      if (v === undefined || HIDDEN.has(k)) continue;
      headers[k] = Array.isArray(v) ? v.join(", ") : v;
    }
    const item = { ...entry, headers, seq: ++this.seq, status: null, gone: false };
    this.items.push(item);
    if (this.items.length > 5000) this.items.shift();
    return item;
  }

  since(seq: number): RecordedRequest[] {
    return this.items.filter((r) => r.seq > seq);
  }

  clear(): void {
    this.items = [];
  }
}

export function bearerDigest(authorization: string | undefined): string | null {
  const m = /^Bearer (.+)$/.exec(authorization ?? "");
  return m ? sha256Hex(m[1]!) : null;
}
