// The API client: address, batching, headers, errors, query cache defaults,
// query keys, invalidation sets and the query and mutation hooks.
export * from "./client";
export * from "./errors";
export * from "./queryClient";
export * from "./keys";
export * from "./invalidation";
export * from "./binding";
export * from "./hooks";
export { denyReasonDataKey, trpcPath } from "@pellory/contract";
