import type { LocalConnector } from "./types";

/** Neither host has a local calendar connector in this build. */
export function unsupportedLocalConnector(startMessage: string): LocalConnector {
  return {
    supported: false,
    status: async () => ({ access: "unsupported", agentId: null, running: false, lastSyncAt: null }),
    requestAccess: async () => "unsupported",
    listCalendars: async () => [],
    start: async () => {
      throw new Error(startMessage);
    },
    stop: async () => {},
    onChange: () => () => {},
  };
}
