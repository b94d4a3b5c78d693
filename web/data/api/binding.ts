import { createTRPCContext } from "@trpc/tanstack-react-query";
import type { AppRouter } from "./client";

/** Hands the API client and the query cache to the hooks; `useTRPC` gives every procedure's option factories. */
export const { TRPCProvider, useTRPC, useTRPCClient } = createTRPCContext<AppRouter>();
