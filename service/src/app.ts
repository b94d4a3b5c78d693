import { createPrivateKey, generateKeyPairSync, type JsonWebKey, type KeyObject } from "node:crypto";
import { DesktopCodes } from "./auth/desktopCodes";
import { MagicLinks } from "./auth/magicLinks";
import { Sessions } from "./auth/sessions";
import { dateInZone } from "./lib/time";
import { Store, type Collection, type DataLocation } from "./store/database";
import { SEED_ZONE, seed } from "./store/seed";
import { emptyState, type State } from "./store/state";
import { TrackedMap, TrackedSet } from "./store/tracked";
import { LiveHub } from "./live";
import { Faults } from "./testControl/faults";
import { Recorder } from "./testControl/recorder";
import { WriteControl } from "./testControl/writeControl";
import type { AuditExportFile, ConnectStartRecord, SocialFlow } from "./store/types";

export interface StandInOptions {
  /** Loopback port; 0 picks a free one. */
  port: number;
  testControl: boolean;
  /** Origins allowed to call with credentials (browser builds). */
  allowedOrigins: string[];
  /** Schemes whose every origin is allowed (the desktop shell's app scheme). */
  appSchemes: string[];
  /** Where browser flows return when nothing better is known. */
  webOrigin: string;
  /** The seed's "today" (YYYY-MM-DD in the seed zone); absent: the real today. */
  today?: string;
  /** Where the records live; tests keep them in memory, a fresh store per process. */
  data: DataLocation;
  /** Throw away what the data folder holds and seed again. */
  reset?: boolean;
  /** The live-update broker: its port (0 picks a free one), stage and authorizer name; absent: none runs. */
  broker?: { port: number; stage?: string; authorizer?: string };
  /** The origin clients reach it on, when a port mapping puts that elsewhere than where it listens;
   * the addresses it hands out (links, downloads, consent pages) use it. Absent: where it listens. */
  publicOrigin?: string;
  /** Every save also compares the whole store and fails on a change that was not reported (the service tests). */
  checkSaves?: boolean;
}

export const defaultOptions: StandInOptions = {
  port: 8787,
  testControl: false,
  allowedOrigins: ["http://127.0.0.1:4173", "http://localhost:4173", "http://127.0.0.1:5173"],
  appSchemes: ["app"],
  webOrigin: "http://127.0.0.1:4173",
  data: { kind: "memory" },
};

/** Everything the stand-in holds: its records (in memory, saved to the store) and the test-control switches. */
export class StandIn {
  state: State = emptyState();
  readonly sessions = new Sessions();
  readonly desktopCodes = new DesktopCodes();
  readonly magicLinks = new MagicLinks();
  readonly faults = new Faults();
  readonly recorder = new Recorder();
  readonly writeControl = new WriteControl();
  readonly live = new LiveHub(this);
  /** Added to the wall clock; test control moves it forward to expire codes and links. */
  clockOffsetMs = 0;
  /** Sessions older than this must sign in again before deleting the account. */
  deletionReauthAfterMs = 24 * 3_600_000;
  /** How long an account export takes to prepare (queued for the first third); tests lengthen it and move the clock. */
  exportPreparationMs = 3000;
  /** Users with a review code instead of e-mailed links: e-mail to code. */
  readonly reviewCodes = new Map<string, string>([["review@pellory.test", "424242"]]);
  pushKeys = makePushKeys();
  /** Provider connections started and not yet finished, by their state value. */
  readonly connectStarts = new Map<string, ConnectStartRecord>();
  /** Activity exports waiting to be downloaded, by their one-time address token. */
  readonly auditExports = new Map<string, AuditExportFile>();
  /** Browser sign-ins with a provider in flight. */
  readonly socialFlows = new Map<string, SocialFlow>();
  /** One-time download addresses of account exports. */
  readonly exportDownloads = new Map<string, { exportId: string; userId: string; expiresAt: number }>();
  /** Filled by the HTTP layer once it listens. */
  baseUrl = "";

  readonly store: Store;

  constructor(readonly options: StandInOptions) {
    this.store = Store.open(options.data, this.collections(), { reset: options.reset });
    this.store.checkChanges = options.checkSaves ?? false;
    if (this.store.fresh) {
      this.reset();
      this.store.save();
    }
  }

  /** Writes what the requests so far changed; on failure memory goes back to what the store holds. */
  save(): void {
    try {
      this.store.save();
    } catch (e) {
      this.store.revert();
      throw e;
    }
  }

  now(): number {
    return Date.now() + this.clockOffsetMs;
  }

  today(): string {
    return this.options.today ?? dateInZone(this.now(), SEED_ZONE);
  }

  /** The day the data was last seeded around (a reset may name one), else today. */
  seedDay(): string {
    return this.seededOn ?? this.today();
  }

  private seededOn: string | undefined;

  reset(today?: string): void {
    this.state = emptyState();
    this.sessions.clear();
    this.desktopCodes.clear();
    this.magicLinks.clear();
    this.faults.clear();
    this.recorder.clear();
    this.writeControl.clear();
    this.live.reset();
    this.connectStarts.clear();
    this.auditExports.clear();
    this.socialFlows.clear();
    this.exportDownloads.clear();
    this.clockOffsetMs = 0;
    this.exportPreparationMs = 3000;
    this.seededOn = today;
    seed(this.state, today ?? this.today(), this.now());
  }

  /** Every record kind the store keeps, each in a table of its own. */
  private collections(): Collection[] {
    const map = <V>(table: string, get: () => Map<string, V>): Collection => ({
      table,
      entries: () => get().entries(),
      restore: (rows) => { const m = get(); m.clear(); for (const [k, v] of rows) m.set(k, v as V); },
    });
    // Lists keep their order in the key: the audit chain and the outbox are read in order.
    const indexKey = (i: number) => String(i).padStart(9, "0");
    const list = <V>(table: string, get: () => V[]): Collection => ({
      table,
      entries: () => get().map((v, i) => [indexKey(i), v] as const),
      restore: (rows) => { const l = get(); l.length = 0; l.push(...rows.map(([, v]) => v as V)); },
    });
    // The records that grow with every write report what changed, so a save writes only those.
    // A map put in place of the one last saved (a reset) is compared whole once.
    const tracked = <V>(table: string, get: () => Map<string, V>): Collection => {
      let settledOn: Map<string, V> | null = null;
      return {
        ...map(table, get),
        changes: () => { const m = get(); return m instanceof TrackedMap && m === settledOn ? m.changes() : null; },
        settle: () => { const m = get(); if (m instanceof TrackedMap) m.settle(); settledOn = m; },
      };
    };
    // A list only ever appended to (the audit chain): what lies past the saved length is new.
    const appended = <V>(table: string, get: () => V[]): Collection => {
      let settledOn: V[] | null = null;
      let settledLength = 0;
      let last: V | undefined;
      return {
        ...list(table, get),
        changes: () => {
          const l = get();
          if (l !== settledOn || l.length < settledLength || l[settledLength - 1] !== last) return null;
          return l.slice(settledLength).map((v, i) => [indexKey(settledLength + i), v] as const);
        },
        settle: () => { const l = get(); settledOn = l; settledLength = l.length; last = l[l.length - 1]; },
      };
    };
    const st = () => this.state;
    return [
      map("users", () => st().users), map("connections", () => st().connections), map("calendars", () => st().calendars),
      map("calendar_sets", () => st().sets), tracked("events", () => st().events), map("delegations", () => st().delegations),
      map("grants", () => st().grants), map("proposals", () => st().proposals), map("notifications", () => st().notifications),
      map("notification_prefs", () => st().prefs), map("push_subscriptions", () => st().push), tracked("write_results", () => st().writes),
      map("invitations", () => st().invitations), map("pending_deletions", () => st().deletions),
      map("suspensions", () => st().suspensions), tracked("undo_log", () => st().undoLog),
      appended("audit_events", () => st().audit), list("account_exports", () => st().exports), list("outbox", () => st().outbox),
      (() => {
        let settledOn: Set<string> | null = null;
        return {
          table: "undone_changes",
          entries: () => [...st().undone].map((id) => [id, true] as const),
          restore: (rows) => { st().undone.clear(); for (const [id] of rows) st().undone.add(id); },
          changes: () => { const u = st().undone; return u instanceof TrackedSet && u === settledOn ? u.changes() : null; },
          settle: () => { const u = st().undone; if (u instanceof TrackedSet) u.settle(); settledOn = u; },
        } satisfies Collection;
      })(),
      map("sessions", () => this.sessions.byDigest), map("desktop_codes", () => this.desktopCodes.pending),
      map("magic_links", () => this.magicLinks.pending), map("spent_magic_links", () => this.magicLinks.spent),
      list("sent_mail", () => this.magicLinks.mailbox), map("connect_starts", () => this.connectStarts),
      map("audit_exports", () => this.auditExports), map("social_flows", () => this.socialFlows),
      map("export_downloads", () => this.exportDownloads),
      {
        table: "counters",
        entries: () => [["etag", st().etagCounter], ["push_keys", { publicKey: this.pushKeys.publicKey, privateKey: this.pushKeys.privateJwk }]],
        restore: (rows) => {
          const values = new Map(rows);
          st().etagCounter = Number(values.get("etag") ?? 0);
          const keys = values.get("push_keys") as { publicKey: string; privateKey: JsonWebKey } | undefined;
          if (keys) {
            this.pushKeys = { publicKey: keys.publicKey, privateKey: createPrivateKey({ key: keys.privateKey, format: "jwk" }), privateJwk: keys.privateKey };
          }
        },
      },
    ];
  }

  userByEmail(email: string) {
    const e = email.trim().toLowerCase();
    return [...this.state.users.values()].find((u) => u.email.toLowerCase() === e) ?? null;
  }
}

/** A P-256 key pair for web push; the public half as an uncompressed point in base64url. */
function makePushKeys(): { publicKey: string; privateKey: KeyObject; privateJwk: JsonWebKey } {
  const { publicKey, privateKey } = generateKeyPairSync("ec", { namedCurve: "prime256v1" });
  const jwk = publicKey.export({ format: "jwk" });
  const x = Buffer.from(jwk.x ?? "", "base64url");
  const y = Buffer.from(jwk.y ?? "", "base64url");
  return { publicKey: Buffer.concat([Buffer.from([4]), x, y]).toString("base64url"), privateKey, privateJwk: privateKey.export({ format: "jwk" }) };
}
