// The sign-in page and the browser sign-in callback, with the return path kept across the trip.
export { SignInPage } from "./SignInPage";
export { AuthCallbackPage } from "./AuthCallbackPage";
export { savePendingRedirect, takePendingRedirect, pendingRedirectKey, pendingRedirectMaxAgeMs } from "./pendingRedirect";
export { signInErrorText, deletedNotice, callbackUrlFor, signInFailed } from "./texts";
