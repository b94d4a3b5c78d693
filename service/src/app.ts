import { generateKeyPairSync } from "node:crypto";
import { DesktopCodes } from "./auth/desktopCodes";
import { MagicLinks } from "./auth/magicLinks";
import { Sessions } from "./auth/sessions";
import { dateInZone } from "./lib/time";
import { SEED_ZONE, seed } from "./store/seed";
import { emptyState, type State } from "./store/state";
import { Faults } from "./testControl/faults";
import { Recorder } from "./testControl/recorder";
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
}

export const defaultOptions: StandInOptions = {
  port: 8787,
  testControl: false,
  allowedOrigins: ["http://127.0.0.1:4173", "http://localhost:4173", "http://127.0.0.1:5173"],
  appSchemes: ["app"],
  webOrigin: "http://127.0.0.1:4173",
};

/** Everything the stand-in holds in memory. */
export class StandIn {
  state: State = emptyState();
  readonly sessions = new Sessions();
  readonly desktopCodes = new DesktopCodes();
  readonly magicLinks = new MagicLinks();
  readonly faults = new Faults();
  readonly recorder = new Recorder();
  /** Added to the wall clock; test control moves it forward to expire codes and links. */
  clockOffsetMs = 0;
  /** Sessions older than this must sign in again before deleting the account. */
  deletionReauthAfterMs = 24 * 3_600_000;
  /** Users with a review code instead of e-mailed links: e-mail to code. */
  readonly reviewCodes = new Map<string, string>([["review@pellory.test", "424242"]]);
  readonly pushKeys = makePushKeys();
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

  constructor(readonly options: StandInOptions) {
    this.reset();
  }

  now(): number {
    return Date.now() + this.clockOffsetMs;
  }

  today(): string {
    return this.options.today ?? dateInZone(this.now(), SEED_ZONE);
  }

  reset(today?: string): void {
    this.state = emptyState();
    this.sessions.clear();
    this.desktopCodes.clear();
    this.magicLinks.clear();
    this.faults.clear();
    this.recorder.clear();
    this.connectStarts.clear();
    this.auditExports.clear();
    this.socialFlows.clear();
    this.exportDownloads.clear();
    this.clockOffsetMs = 0;
    seed(this.state, today ?? this.today(), this.now());
  }

  userByEmail(email: string) {
    const e = email.trim().toLowerCase();
    return [...this.state.users.values()].find((u) => u.email.toLowerCase() === e) ?? null;
  }
}

/** A P-256 key pair for web push; the public half as an uncompressed point in base64url. */
function makePushKeys() {
  const { publicKey, privateKey } = generateKeyPairSync("ec", { namedCurve: "prime256v1" });
  const jwk = publicKey.export({ format: "jwk" });
  const x = Buffer.from(jwk.x ?? "", "base64url");
  const y = Buffer.from(jwk.y ?? "", "base64url");
  return { publicKey: Buffer.concat([Buffer.from([4]), x, y]).toString("base64url"), privateKey };
}
