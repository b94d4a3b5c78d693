import { useCallback, useEffect, useRef, type RefObject } from "react";

function focusLost(container: HTMLElement | null): boolean {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected || (container !== null && container.contains(active));
}

/**
 * Keeps the keyboard focus in the approvals list while its cards disappear one by one: after a
 * decision, and when the list changes under a running decision, focus moves to the list (or its
 * container when nothing is left) instead of falling to the page.
 */
export function useDecisionFocus(ids: readonly string[], container: RefObject<HTMLElement | null>, list: RefObject<HTMLElement | null>) {
  const running = useRef(0);
  const previous = useRef(ids.join("|"));

  useEffect(() => {
    const key = ids.join("|");
    if (key === previous.current) return;
    previous.current = key;
    if (running.current > 0 && focusLost(null)) (ids.length > 0 ? list.current : container.current)?.focus({ preventScroll: true });
  }, [ids, list, container]);

  const onDeciding = useCallback((busy: boolean) => { running.current = Math.max(0, running.current + (busy ? 1 : -1)); }, []);
  const onDecided = useCallback((decided: readonly string[]) => {
    if (!focusLost(container.current)) return;
    const left = ids.some((id) => !decided.includes(id));
    (left ? list.current : container.current)?.focus({ preventScroll: true });
  }, [ids, list, container]);
  return { onDeciding, onDecided };
}
