// The package entry: what the web app may know of this service, its API type, and nothing else.
export type { AppRouter } from "./trpc/router";
