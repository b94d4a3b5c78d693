/** Credential-store key of the desktop session token. */
export const sessionSecretKey = "session";
/** Credential-store key of the one pending desktop sign-in. */
export const SIGN_IN_SECRET = "sign-in";
/** How long a started desktop sign-in may be finished. */
export const signInRecordMaxAgeMs = 900_000;
