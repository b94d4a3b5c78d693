// The shared domain contract: schemas and pure helpers used by the client and the service.
export * from "./ids";
export * from "./time";
export * from "./hash";
export * from "./common";
export * from "./pkce";
export * from "./links";
export * from "./enums";
export * from "./people";
export * from "./events";
export * from "./conference";
export * from "./delegation";
export * from "./connections";
export * from "./writes";
