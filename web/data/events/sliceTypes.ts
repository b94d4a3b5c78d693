import type { QueryKey } from "@tanstack/react-query";
import type { EventView } from "@pellory/contract";

/** One cached slice of a principal, as the patches see it. */
export interface CachedSlice {
  key: QueryKey;
  setId: string | null;
  from: string;
  to: string;
  events: readonly EventView[];
}

export interface SliceUpdate {
  key: QueryKey;
  events: EventView[];
}
