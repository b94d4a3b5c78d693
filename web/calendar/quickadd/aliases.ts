import type { Provider } from "@pellory/contract";

/** Hint words that name a provider rather than one calendar. */
export const calendarAliases: Readonly<Record<string, Provider>> = Object.freeze({
  google: "google",
  gmail: "google",
  gcal: "google",
  microsoft: "microsoft",
  outlook: "microsoft",
  m365: "microsoft",
  office: "microsoft",
  teams: "microsoft",
  zoho: "zoho",
  mac: "eventkit",
  icloud: "eventkit",
});
