// Facts of the wire that the client and the local stand-in of the service share.

/** The key of a refused action's deny reason inside a tRPC error's `data`. */
export const denyReasonDataKey = "denyReason";

/** Where the procedures live under the API base. */
export const trpcPath = "/api/trpc";
