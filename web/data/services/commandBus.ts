import { useEffect, useRef } from "react";

/** Commands that keyboard shortcuts send to whoever handles them; on the data floor so features can send and handle them. */
export type AppCommand =
  | { type: "principal-menu" }
  | { type: "principal"; index: number }
  | { type: "household" }
  /** Toggles the inbox; with a tab it opens the inbox there. */
  | { type: "inbox"; tab?: "approvals" };

type Handler = (command: AppCommand) => void;

const handlers = new Set<Handler>();

/** Hands the command to every current subscriber, in subscription order; nothing is queued. */
export function emitCommand(command: AppCommand): void {
  for (const handler of [...handlers]) handler(command);
}

/** Subscribes the component for its lifetime; the handler of the latest render is the one called. */
export function useCommand(handler: Handler): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    const forward: Handler = (command) => latest.current(command);
    handlers.add(forward);
    return () => {
      handlers.delete(forward);
    };
  }, []);
}
