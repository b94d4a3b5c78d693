// A value several parts of the grid read and only a few redraw for: the focused event, the slot cursor.
import { useSyncExternalStore } from "react";

export class ValueStore<T> {
  private listeners = new Set<() => void>();
  constructor(private value: T) {}

  get = (): T => this.value;

  set = (next: T): void => {
    if (Object.is(next, this.value)) return;
    this.value = next;
    for (const listener of [...this.listeners]) listener();
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };
}

/** A derived value of a store; the component redraws only when that value changes. */
export function useStoreValue<T, R>(store: ValueStore<T>, pick: (value: T) => R): R {
  return useSyncExternalStore(store.subscribe, () => pick(store.get()), () => pick(store.get()));
}
