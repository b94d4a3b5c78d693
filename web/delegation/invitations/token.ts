// Where the invitation token comes from, and where it waits while the invitee signs in.

/** The route's token, else `token` of the fragment read as a query string, else "". */
export function readInviteToken(routeToken: string | undefined, hash: string): string {
  if (routeToken) return routeToken;
  const fragment = hash.startsWith("#") ? hash.slice(1) : hash;
  try {
    return new URLSearchParams(fragment).get("token") ?? "";
  } catch {
    return "";
  }
}

/** Session storage only: the token never outlives the tab and never lands in local storage. */
export const pendingInviteKey = "pellory.pendingInvite";

function store(): Storage | null {
  try {
    return typeof sessionStorage === "undefined" ? null : sessionStorage;
  } catch {
    return null;
  }
}

export function keepPendingInvite(token: string): void {
  try {
    store()?.setItem(pendingInviteKey, token);
  } catch {
    // A full or refused store leaves the token in the address only.
  }
}

export function takePendingInvite(): string {
  return store()?.getItem(pendingInviteKey) ?? "";
}

export function forgetPendingInvite(): void {
  store()?.removeItem(pendingInviteKey);
}
