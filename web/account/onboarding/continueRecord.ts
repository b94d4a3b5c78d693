import type { ConnectProvider } from "@pellory/contract";
import { isConnectProvider } from "./connectStart";

export const continueOnboardingKey = "pellory.continueOnboarding";

export interface ContinueOnboardingInput {
  provider?: ConnectProvider;
  knownConnectionIds?: readonly string[];
}

export interface ContinueOnboarding {
  provider: ConnectProvider | null;
  knownConnectionIds: string[] | null;
}

function storage(): Storage | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

/** Keeps what the connect step knew when a connection started, for the return. */
export function saveContinueOnboarding(data?: ContinueOnboardingInput): void {
  try {
    const value = data ? { provider: data.provider, knownConnectionIds: data.knownConnectionIds ? [...data.knownConnectionIds] : undefined } : {};
    storage()?.setItem(continueOnboardingKey, JSON.stringify(value));
  } catch {
    // Without session storage the return simply does not continue the onboarding.
  }
}

/** Reads the record once and removes it; null when there is none or storage fails. */
export function takeContinueOnboarding(): ContinueOnboarding | null {
  let text: string | null;
  try {
    const store = storage();
    if (!store) return null;
    text = store.getItem(continueOnboardingKey);
    if (text === null) return null;
    store.removeItem(continueOnboardingKey);
  } catch {
    return null;
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = {};
  }
  const record = parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  const ids = record.knownConnectionIds;
  return {
    provider: isConnectProvider(record.provider) ? record.provider : null,
    knownConnectionIds: Array.isArray(ids) && ids.every((id) => typeof id === "string") ? [...(ids as string[])] : null,
  };
}
