// What the keyboard layer remembers for as long as the surface lives: the event in the tab order,
// the slot cursor and the focused month day.
import type { Stop } from "./keyboard";
import { ValueStore } from "./store";

export interface TabStop {
  id: string;
  key: string;
}

export interface InteractionState {
  /** The event whose pill is in the tab order; null leaves it to the slot cursor or the focused day. */
  tabStop: ValueStore<TabStop | null>;
  cursor: ValueStore<Stop | null>;
  monthFocus: ValueStore<string | null>;
  /** Bumped to have the slot cursor (or the focused day) take focus once it has drawn where it now is. */
  focusCursor: ValueStore<number>;
}

export function createInteractionState(): InteractionState {
  return { tabStop: new ValueStore<TabStop | null>(null), cursor: new ValueStore<Stop | null>(null), monthFocus: new ValueStore<string | null>(null), focusCursor: new ValueStore(0) };
}
