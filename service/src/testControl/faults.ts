import type { DenyReason } from "../store/types";

/** tRPC error codes a fault may answer with, and the HTTP statuses they travel as. */
export const FAULT_CODES = {
  BAD_REQUEST: 400, UNAUTHORIZED: 401, FORBIDDEN: 403, NOT_FOUND: 404, METHOD_NOT_SUPPORTED: 405, TIMEOUT: 408,
  CONFLICT: 409, PRECONDITION_FAILED: 412, PAYLOAD_TOO_LARGE: 413, UNPROCESSABLE_CONTENT: 422, TOO_MANY_REQUESTS: 429,
  CLIENT_CLOSED_REQUEST: 499, INTERNAL_SERVER_ERROR: 500, NOT_IMPLEMENTED: 501, BAD_GATEWAY: 502,
  SERVICE_UNAVAILABLE: 503, GATEWAY_TIMEOUT: 504,
} as const;
export type FaultCode = keyof typeof FAULT_CODES;

export interface FaultSpec {
  /** A procedure path ("events.week") or a route path ("/realtime/token"); "*" matches every procedure. */
  target: string;
  code?: FaultCode;
  message?: string;
  denyReason?: DenyReason;
  delayMs?: number;
  /** Close the connection without an answer. */
  drop?: boolean;
  /** End the service process at once, as SIGKILL would, when the call is reached (for crash tests on a process of its own). */
  kill?: boolean;
  /** Keep the request waiting until the test releases held requests (at most a minute), so it is surely in flight meanwhile. */
  hold?: boolean;
  /** A route fault with a code answers a page of plain text instead of JSON, as a broken proxy would. */
  plainText?: boolean;
  /** How many requests it affects; absent: until cleared. */
  times?: number;
  /**
   * Only calls whose input names this principal (`principalId`) meet the fault, so one person's
   * answers can fail while everybody else's go through. Such a fault answers with its code or
   * denial alone: the calls of a request are only told apart once its input is read.
   */
  principalId?: string;
}

export interface Fault extends FaultSpec {
  id: number;
  hits: number;
}

const MAX_HOLD_MS = 60_000;

function matches(f: Fault, target: string, isProcedure: boolean): boolean {
  return f.target === target || (isProcedure && f.target === "*");
}

export class Faults {
  private list: Fault[] = [];
  private nextId = 1;
  private waiting = new Set<() => void>();

  /** Resolves when the test releases held requests, or after a minute. */
  held(): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.waiting.delete(done);
        resolve();
      };
      const timer = setTimeout(done, MAX_HOLD_MS);
      this.waiting.add(done);
    });
  }

  /** How many requests are being held now. */
  get holding(): number {
    return this.waiting.size;
  }

  /** Lets every held request go on; gives how many there were. */
  release(): number {
    const all = [...this.waiting];
    for (const done of all) done();
    return all.length;
  }

  add(spec: FaultSpec): Fault {
    const fault = { ...spec, id: this.nextId++, hits: 0 };
    this.list.push(fault);
    return fault;
  }

  /** Takes the first live fault for the target that is not kept for one principal (counting one use), or none. */
  take(target: string, isProcedure: boolean): Fault | null {
    return this.use(this.list.find((x) => x.principalId === undefined && matches(x, target, isProcedure)));
  }

  /** Takes the first live fault kept for this principal's calls of the procedure, or none. */
  takeForPrincipal(procedure: string, principalId: string): Fault | null {
    return this.use(this.list.find((x) => x.principalId === principalId && matches(x, procedure, true)));
  }

  /** Whether a fault would drop this target's request (without using it up). */
  peek(target: string, isProcedure: boolean): Fault | null {
    return this.list.find((x) => x.principalId === undefined && matches(x, target, isProcedure)) ?? null;
  }

  private use(f: Fault | undefined): Fault | null {
    if (!f) return null;
    f.hits += 1;
    if (f.times !== undefined && f.hits >= f.times) this.list = this.list.filter((x) => x !== f);
    return f;
  }

  all(): Fault[] {
    return [...this.list];
  }

  clear(): void {
    this.list = [];
    this.release();
  }
}

/**
 * The faults of one request's calls, taken before any call runs. A batch then waits out its delays
 * before it starts, so no other request is answered while half of its calls have run.
 */
export class TakenFaults {
  private readonly byPath = new Map<string, Fault[]>();

  constructor(faults: Faults, paths: readonly string[]) {
    for (const p of paths) {
      const f = faults.take(p, true);
      if (!f) continue;
      const list = this.byPath.get(p) ?? [];
      list.push(f);
      this.byPath.set(p, list);
    }
  }

  get delayMs(): number {
    return Math.max(0, ...[...this.byPath.values()].flat().map((f) => f.delayMs ?? 0));
  }

  get hold(): boolean {
    return [...this.byPath.values()].flat().some((f) => f.hold === true);
  }

  /** The next taken fault for a call of this procedure, in call order. */
  next(path: string): Fault | null {
    return this.byPath.get(path)?.shift() ?? null;
  }
}
