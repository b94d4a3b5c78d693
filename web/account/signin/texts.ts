export const signInFailed = "Sign-in failed. Try again.";

const errorTexts: Readonly<Record<string, string>> = Object.freeze({
  expired: "That sign-in link has expired. Ask for a new one.",
  invalid: "That sign-in link is not valid any more. Ask for a new one.",
  access_denied: "Sign-in was cancelled.",
  account_not_linked:
    "That e-mail already has an Pellory account. Sign in the way you did before, then link the provider in Settings.",
});

/** What the page says for an error code the service sent back. */
export function signInErrorText(code: string): string {
  return Object.hasOwn(errorTexts, code) ? errorTexts[code]! : signInFailed;
}

const signedOutEverywhere =
  "You’ve been signed out everywhere, and we’ve e-mailed you the details. Changed your mind? Signing in again before then cancels the deletion.";

/** The notice for an account whose deletion is scheduled. */
export function deletedNotice(until: string | undefined, locale: string): string {
  let when = "in 7 days";
  if (until !== undefined) {
    const date = new Date(until);
    if (!Number.isNaN(date.getTime())) {
      const text = new Intl.DateTimeFormat(locale, { weekday: "long", month: "long", day: "numeric", hour: "numeric", minute: "2-digit" }).format(date);
      when = `on ${text}`;
    }
  }
  return `Your account will be deleted ${when}. ${signedOutEverywhere}`;
}

/** Where a browser sign-in comes back to: the callback page when the return path has a fragment. */
export function callbackUrlFor(origin: string, returnPath: string): string {
  return returnPath.includes("#") ? `${origin}/auth/callback` : `${origin}${returnPath}`;
}

/** The message of an error object a sign-in request answered with. */
export function answeredErrorText(error: { message?: unknown } | null | undefined): string {
  const message = error?.message;
  return typeof message === "string" && message.trim() !== "" ? message : signInFailed;
}

/** The message of a sign-in action that threw. */
export function thrownErrorText(thrown: unknown): string {
  return thrown instanceof Error && thrown.message.trim() !== "" ? thrown.message : signInFailed;
}
