import { isShell } from "../../host/hostKind";
import { loadPlatform } from "../../host/platform";
import { sessionSecretKey } from "./keys";

/** The stored session token inside the shell; null outside it and whenever the store fails. */
export async function readSessionToken(): Promise<string | null> {
  if (!isShell()) return null;
  try {
    const adapter = await loadPlatform();
    return await adapter.secrets.get(sessionSecretKey);
  } catch {
    return null;
  }
}
