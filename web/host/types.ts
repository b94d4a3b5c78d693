// What the web application needs from the place it runs in, behind one interface.
import type { HostKind } from "./hostKind";

export type DeepLinkAction =
  | { kind: "auth-callback"; code: string }
  | { kind: "oauth-done"; nonce: string | null }
  | { kind: "other" };

/** One link the shell accepted: a per-process id, the link, its in-app route and what it asks for. */
export interface DeepLinkRecord {
  id: number;
  url: string;
  route: string;
  action: DeepLinkAction;
}

export type NotificationPermission = "granted" | "denied" | "prompt" | "unsupported";

export interface SecretStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}

export interface Notifier {
  permission(): Promise<NotificationPermission>;
  requestPermission(): Promise<NotificationPermission>;
  notify(options: { title: string; body?: string; tag?: string; link?: string }): Promise<void>;
  onOpen(listener: (link: string) => void): () => void;
}

export interface DeepLinks {
  urlFor(path: string, params?: Record<string, string> | [string, string][]): string;
  onOpen(listener: (url: URL) => void): () => void;
  onDeepLink?(listener: (record: DeepLinkRecord) => void): () => void;
  openExternal(url: string): Promise<void>;
}

export interface LocalConnectorStatus {
  access: "unsupported";
  agentId: null;
  running: boolean;
  lastSyncAt: null;
}

export interface LocalConnector {
  supported: false;
  status(): Promise<LocalConnectorStatus>;
  requestAccess(): Promise<"unsupported">;
  listCalendars(): Promise<never[]>;
  start(): Promise<void>;
  stop(): Promise<void>;
  onChange(listener: () => void): () => void;
}

export interface SyncFlag {
  paused(): Promise<boolean>;
  onChange(callback: (paused: boolean) => void): () => void;
}

export interface WebAuthSheet {
  close(): Promise<void>;
}

export interface HostAdapter {
  kind: HostKind;
  secrets: SecretStore;
  notifier: Notifier;
  deepLinks: DeepLinks;
  localConnector: LocalConnector;
  sync?: SyncFlag;
  webAuth?: WebAuthSheet | null;
}

/** Console lines of the adapters carry the product's name, so they are easy to find. */
export function logAdapterFailure(message: string, error?: unknown): void {
  if (error === undefined) console.error(`Pellory: ${message}`);
  else console.error(`Pellory: ${message}`, error);
}
