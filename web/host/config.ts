export type Backend = "msw" | "fixture-api" | "api";

/** The build-time settings this module reads (the bundler's env object). */
export interface BuildSettings {
  MODE?: string;
  DEV?: boolean;
  VITE_BACKEND?: string;
  VITE_API_URL?: string;
  VITE_STAGE?: string;
  VITE_REALTIME_ENDPOINT?: string;
  VITE_REALTIME_AUTHORIZER?: string;
  VITE_MOCK_LATENCY_MS?: string;
}

export interface RealtimeSettings {
  endpoint: string;
  authorizer: string;
}

export interface AppConfig {
  backend: Backend;
  apiBaseUrl: string;
  stage: string;
  version: string;
  realtime: RealtimeSettings | null;
  /** Artificial latency of the in-browser development backends only. */
  mockLatencyMs: number;
}

const backends: readonly Backend[] = ["msw", "fixture-api", "api"];

function trimmed(value: string | undefined): string {
  return typeof value === "string" ? value.trim() : "";
}

function chooseBackend(env: BuildSettings): Backend {
  const named = trimmed(env.VITE_BACKEND);
  if ((backends as readonly string[]).includes(named)) return named as Backend;
  if (env.DEV === true || env.MODE === "development" || env.MODE === "test") return "msw";
  if (trimmed(env.VITE_STAGE) === "production") return "api";
  return "fixture-api";
}

export function createAppConfig(env: BuildSettings, origin: string, version = "0.0.0"): AppConfig {
  const backend = chooseBackend(env);
  const configured = trimmed(env.VITE_API_URL);
  const base = backend !== "msw" && configured !== "" ? configured : new URL("/api", origin).href;
  const stage = trimmed(env.VITE_STAGE) || (env.DEV === true ? "local" : "dev");
  const endpoint = trimmed(env.VITE_REALTIME_ENDPOINT);
  const authorizer = trimmed(env.VITE_REALTIME_AUTHORIZER);
  const latency = Number(trimmed(env.VITE_MOCK_LATENCY_MS));
  return {
    backend,
    apiBaseUrl: base.replace(/\/+$/, ""),
    stage,
    version,
    realtime: endpoint !== "" && authorizer !== "" && backend !== "msw" ? { endpoint, authorizer } : null,
    mockLatencyMs: Number.isFinite(latency) && latency > 0 ? latency : 0,
  };
}

export function isMockBackend(config: AppConfig): boolean {
  return config.backend !== "api";
}

export const appVersion = "0.1.0";
