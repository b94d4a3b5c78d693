import { useSyncExternalStore } from "react";
import { onlineManager } from "@tanstack/react-query";

const subscribe = (notify: () => void) => onlineManager.subscribe(notify);
const read = () => onlineManager.isOnline();

/** The query layer's view of whether the network is there. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribe, read, () => true);
}
