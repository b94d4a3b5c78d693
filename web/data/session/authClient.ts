import { createAuthClient } from "better-auth/client";
import { magicLinkClient } from "better-auth/client/plugins";
import { passkeyClient } from "@better-auth/passkey/client";

/** The client of the service's sign-in routes ("/auth" under the API base); always sends cookies. */
export function createPelloryAuthClient(apiBaseUrl: string) {
  return createAuthClient({
    baseURL: `${apiBaseUrl.replace(/\/+$/, "")}/auth`,
    plugins: [magicLinkClient(), passkeyClient()],
    fetchOptions: { credentials: "include" },
  });
}

export type PelloryAuthClient = ReturnType<typeof createPelloryAuthClient>;
