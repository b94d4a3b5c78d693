// The session: who is signed in, the desktop sign-in through the system browser, and sign-out.
//
//   useSession()            "loading" | "signedIn" (me) | "signedOut" | "error" (retry)
//   beginDesktopSignIn(apiBaseUrl, returnPath?)   shell: start; rejects with a message to show
//   finishDesktopSignIn(services, code, state)    called by the deep-link dispatch; resolves to how it ended
//   useSignOut()            the sign-out action, in every host
//   services.authClient()   the browser sign-in client (magic link, passkey), see data/services
export * from "./keys";
export * from "./record";
export * from "./desktopSignIn";
export * from "./useSession";
export * from "./signOut";
export { readSessionToken } from "./token";
export type { RouterLike, HistoryLike } from "./navigation";
export type { PelloryAuthClient } from "./authClient";
