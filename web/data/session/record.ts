import { CodeVerifier } from "@pellory/contract";
import { safeInAppPath } from "../../design/format/paths";
import { parseJsonObject } from "../../design/format/storage";
import type { SecretStore } from "../../host/types";
import { SIGN_IN_SECRET, signInRecordMaxAgeMs } from "./keys";

/** The pending desktop sign-in, kept in the credential store until its callback. */
export interface SignInRecord {
  state: string;
  verifier: string;
  at: number;
  next?: string;
}

function base64url(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** 32 random bytes, base64url without padding: 43 characters. */
export function newCodeVerifier(): string {
  return base64url(crypto.getRandomValues(new Uint8Array(32)));
}

export function newSignInRecord(now: number, returnPath?: string | null): SignInRecord {
  const record: SignInRecord = { state: crypto.randomUUID(), verifier: newCodeVerifier(), at: now };
  if (returnPath !== undefined && returnPath !== null) record.next = safeInAppPath(returnPath);
  return record;
}

function parseRecord(text: string | null): SignInRecord | null {
  const value = parseJsonObject(text);
  if (value === null) return null;
  const { state, verifier, at, next } = value;
  if (typeof state !== "string" || typeof at !== "number" || !Number.isFinite(at)) return null;
  if (!CodeVerifier.safeParse(verifier).success) return null;
  const record: SignInRecord = { state, verifier: verifier as string, at };
  if (typeof next === "string") record.next = safeInAppPath(next);
  return record;
}

/**
 * A record is good for 15 minutes from its start. One dated after `now` (a clock set back, or a
 * record written by something else) counts as too old rather than valid for longer.
 */
export function isRecordFresh(at: number, now: number): boolean {
  const age = now - at;
  return age >= 0 && age <= signInRecordMaxAgeMs;
}

/** Reads, deletes and checks the pending sign-in; every callback uses up the record, whatever its outcome. */
export async function takeSignInRecord(
  secrets: SecretStore,
  state: string | null,
  now: number,
): Promise<{ verifier: string; next: string } | null> {
  let text: string | null;
  try {
    text = await secrets.get(SIGN_IN_SECRET);
    await secrets.delete(SIGN_IN_SECRET);
  } catch {
    return null;
  }
  const record = parseRecord(text);
  if (!record || state === null || record.state !== state || !isRecordFresh(record.at, now)) return null;
  return { verifier: record.verifier, next: record.next ?? "/" };
}
