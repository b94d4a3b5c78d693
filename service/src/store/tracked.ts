/**
 * A map that remembers which keys may have changed since the store last saved it: keys set or
 * deleted, keys whose record was handed out by `get` (its caller may change it in place), and keys
 * named with `touch` (a record reached by iterating and then changed). The store then writes only
 * those records, so a save costs what the request changed, not what the store holds.
 */
export class TrackedMap<K, V> extends Map<K, V> {
  // Created on first use: Map's constructor may call `set` before the fields of a subclass exist.
  private dirtyKeys: Set<K> | undefined;
  private readers: MapChanges<K>[] | undefined;

  private get dirty(): Set<K> {
    this.dirtyKeys ??= new Set();
    return this.dirtyKeys;
  }

  private note(key: K, reorders: boolean): void {
    this.dirty.add(key);
    if (!this.readers) return;
    for (const r of this.readers) {
      r.keys.add(key);
      if (reorders) r.reordered = true;
    }
  }

  override set(key: K, value: V): this {
    // A new key goes last in the map's order; a key already there keeps its place.
    this.note(key, !super.has(key));
    return super.set(key, value);
  }

  override get(key: K): V | undefined {
    const value = super.get(key);
    if (value !== undefined) this.note(key, false);
    return value;
  }

  override delete(key: K): boolean {
    this.note(key, true);
    return super.delete(key);
  }

  override clear(): void {
    for (const key of super.keys()) this.note(key, true);
    super.clear();
  }

  /** Marks a record changed in place after it was reached without `get`. */
  touch(key: K): void {
    this.note(key, false);
  }

  /**
   * From now on, every key the map reports as changed (as it does to the store) is added to the
   * returned record, for a reader that keeps something derived from the records.
   */
  watch(): MapChanges<K> {
    const changes: MapChanges<K> = { keys: new Set(), reordered: false };
    (this.readers ??= []).push(changes);
    return changes;
  }

  /** The keys that may have changed since `settle`, each with its record now (undefined: gone). */
  changes(): Array<readonly [K, V | undefined]> {
    return [...this.dirty].map((k) => [k, super.get(k)] as const);
  }

  /** What the map holds is saved: nothing has changed since. */
  settle(): void {
    this.dirtyKeys?.clear();
  }
}

/** What changed in a watched map since its reader last emptied this. */
export interface MapChanges<K> {
  /** Keys set, deleted, handed out by `get` or touched. */
  keys: Set<K>;
  /** A key was added or removed, so the map's order may differ from what the reader holds. */
  reordered: boolean;
}

/** A set that remembers which members were added or removed since the store last saved it. */
export class TrackedSet<T> extends Set<T> {
  private dirtyMembers: Set<T> | undefined;

  private get dirty(): Set<T> {
    this.dirtyMembers ??= new Set();
    return this.dirtyMembers;
  }

  override add(value: T): this {
    this.dirty.add(value);
    return super.add(value);
  }

  override delete(value: T): boolean {
    this.dirty.add(value);
    return super.delete(value);
  }

  override clear(): void {
    for (const value of super.values()) this.dirty.add(value);
    super.clear();
  }

  /** The members that may have changed since `settle`: true while a member, undefined once removed. */
  changes(): Array<readonly [T, true | undefined]> {
    return [...this.dirty].map((v) => [v, super.has(v) ? true : undefined] as const);
  }

  settle(): void {
    this.dirtyMembers?.clear();
  }
}
