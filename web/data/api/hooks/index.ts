// The query and mutation hooks of the service, by domain.
export { useServiceMutation } from "./mutation";
export * from "./delegations";
export * from "./grants";
export * from "./proposals";
export * from "./audit";
export * from "./calendars";
export * from "./connections";
