import type { QueryClient } from "@tanstack/react-query";
import type { ApiClient } from "../api";
import { pkceChallenge } from "@pellory/contract";
import { loadPlatform } from "../../host/platform";
import { DesktopSecretError } from "../../host/secretError";
import { SIGN_IN_SECRET, sessionSecretKey } from "./keys";
import { newSignInRecord, takeSignInRecord } from "./record";
import type { RouterLike } from "./navigation";

export const desktopLoginPath = "/auth/desktop/login";

const keychainUnavailable = "Couldn't start signing in: this device's keychain is unavailable.";

export function desktopLoginUrl(apiBaseUrl: string, state: string, challenge: string): string {
  const query = new URLSearchParams([
    ["state", state],
    ["code_challenge", challenge],
    ["code_challenge_method", "S256"],
  ]);
  return `${apiBaseUrl}${desktopLoginPath}?${query.toString()}`;
}

export function startFailureMessage(error: unknown): string {
  if (error instanceof DesktopSecretError && error.kind === "unavailable" && error.message.trim() !== "") {
    return `${keychainUnavailable} ${error.message.trim()}`;
  }
  return keychainUnavailable;
}

/**
 * Starts a desktop sign-in: keeps the one-time record in the credential store and opens the
 * service's sign-in page in the system browser. Rejects with an Error whose message is shown.
 */
export async function beginDesktopSignIn(apiBaseUrl: string, returnPath?: string | null): Promise<void> {
  const adapter = await loadPlatform();
  const record = newSignInRecord(Date.now(), returnPath);
  const challenge = pkceChallenge(record.verifier);
  try {
    await adapter.secrets.set(SIGN_IN_SECRET, JSON.stringify(record));
  } catch (error) {
    throw new Error(startFailureMessage(error));
  }
  await adapter.deepLinks.openExternal(desktopLoginUrl(apiBaseUrl, record.state, challenge));
}

export interface SignInServices {
  client: ApiClient;
  queryClient: QueryClient;
  router: RouterLike;
}

/** How finishing a desktop sign-in ended; the app tells the user of a failure. */
export type SignInFinish = "signed-in" | "not-started" | "expired";

/** Completes a sign-in from an "auth-callback" link; never rejects. */
export async function finishDesktopSignIn(services: SignInServices, code: string, state: string | null, now: () => number = Date.now): Promise<SignInFinish> {
  let taken: { verifier: string; next: string } | null = null;
  try {
    const adapter = await loadPlatform();
    taken = await takeSignInRecord(adapter.secrets, state, now());
    if (!taken) return "not-started";
    const { token } = await services.client.auth.exchangeDesktopCode.mutate({ code, codeVerifier: taken.verifier });
    await adapter.secrets.set(sessionSecretKey, token);
    services.queryClient.clear();
    services.router.history.replace(taken.next);
    return "signed-in";
  } catch {
    return taken ? "expired" : "not-started";
  }
}
