import { z } from "zod";
import { base64url, sha256 } from "./hash";
import { Instant } from "./time";

export const CodeVerifier = z.string().regex(/^[A-Za-z0-9._~-]{43,128}$/);
export type CodeVerifier = z.infer<typeof CodeVerifier>;

export const CodeChallenge = z.string().regex(/^[A-Za-z0-9_-]{43}$/);
export type CodeChallenge = z.infer<typeof CodeChallenge>;

/** The S256 challenge of a verifier. */
export function pkceChallenge(verifier: string): CodeChallenge {
  return base64url(sha256(verifier));
}

export const DesktopCodeRequest = z.object({
  codeChallenge: CodeChallenge,
  codeChallengeMethod: z.literal("S256"),
});
export type DesktopCodeRequest = z.infer<typeof DesktopCodeRequest>;

export const DesktopCode = z.object({ code: z.string().min(1), expiresAt: Instant });
export type DesktopCode = z.infer<typeof DesktopCode>;

export const DesktopCodeExchange = z.object({ code: z.string().min(1), codeVerifier: CodeVerifier });
export type DesktopCodeExchange = z.infer<typeof DesktopCodeExchange>;

export const DesktopToken = z.object({ token: z.string().min(1), expiresAt: Instant });
export type DesktopToken = z.infer<typeof DesktopToken>;
