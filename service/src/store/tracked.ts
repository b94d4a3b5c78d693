/**
 * A map that remembers which keys may have changed since the store last saved it: keys set or
 * deleted, keys whose record was handed out by `get` (its caller may change it in place), and keys
 * named with `touch` (a record reached by iterating and then changed). The store then writes only
 * those records, so a save costs what the request changed, not what the store holds.
 */
export class TrackedMap<K, V> extends Map<K, V> {
  // Created on first use: Map's constructor may call `set` before the fields of a subclass exist.
  private dirtyKeys: Set<K> | undefined;

  private get dirty(): Set<K> {
    this.dirtyKeys ??= new Set();
    return this.dirtyKeys;
  }

  override set(key: K, value: V): this {
    this.dirty.add(key);
    return super.set(key, value);
  }

  override get(key: K): V | undefined {
    const value = super.get(key);
    if (value !== undefined) this.dirty.add(key);
    return value;
  }

  override delete(key: K): boolean {
    this.dirty.add(key);
    return super.delete(key);
  }

  override clear(): void {
    for (const key of super.keys()) this.dirty.add(key);
    super.clear();
  }

  /** Marks a record changed in place after it was reached without `get`. */
  touch(key: K): void {
    this.dirty.add(key);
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
