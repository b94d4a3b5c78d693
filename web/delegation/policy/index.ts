export * from "./policy";
export * from "./choices";
export * from "./matrix";
export * from "./reasons";
export * from "./expiry";
