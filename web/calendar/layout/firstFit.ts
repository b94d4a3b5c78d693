// First-fit assignment of intervals (sorted by start) to the leftmost lane
// whose last interval has ended: lanes are columns of a day or rows of an
// all-day strip. Two heaps keep it O(n log n): busy lanes ordered by when
// they end, and free lanes ordered by index. Starts never decrease, so a lane
// once free stays free until it is given out again.

class MinHeap {
  // Entries 0 … count − 1; the arrays keep their storage across clear().
  private readonly keys: number[] = [];
  private readonly values: number[] = [];
  private count = 0;

  get size(): number {
    return this.count;
  }

  clear(): void {
    this.count = 0;
  }

  peekKey(): number {
    return this.keys[0] as number;
  }

  push(key: number, value: number): void {
    const k = this.keys;
    const v = this.values;
    let i = this.count++;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      const pk = k[parent] as number;
      const pv = v[parent] as number;
      if (pk < key || (pk === key && pv <= value)) break;
      k[i] = pk;
      v[i] = pv;
      i = parent;
    }
    k[i] = key;
    v[i] = value;
  }

  /** Removes the smallest entry and returns its value. */
  pop(): number {
    const k = this.keys;
    const v = this.values;
    const top = v[0] as number;
    const n = --this.count;
    const lastKey = k[n] as number;
    const lastValue = v[n] as number;
    if (n > 0) {
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        if (l >= n) break;
        const r = l + 1;
        let c = l;
        if (r < n && ((k[r] as number) < (k[l] as number) || ((k[r] as number) === (k[l] as number) && (v[r] as number) < (v[l] as number)))) c = r;
        const ck = k[c] as number;
        const cv = v[c] as number;
        if (ck > lastKey || (ck === lastKey && cv >= lastValue)) break;
        k[i] = ck;
        v[i] = cv;
        i = c;
      }
      k[i] = lastKey;
      v[i] = lastValue;
    }
    return top;
  }
}

export class FirstFit {
  private readonly busy = new MinHeap();
  private readonly free = new MinHeap();
  private lanes = 0;

  /** The lane for an interval starting at `start` and ending at `end`. */
  place(start: number, end: number): number {
    while (this.busy.size > 0 && this.busy.peekKey() <= start) {
      const lane = this.busy.pop();
      this.free.push(lane, lane);
    }
    const lane = this.free.size > 0 ? this.free.pop() : this.lanes++;
    this.busy.push(end, lane);
    return lane;
  }

  /** Starts over with no lanes, keeping the heaps' storage. */
  reset(): void {
    this.busy.clear();
    this.free.clear();
    this.lanes = 0;
  }

  get laneCount(): number {
    return this.lanes;
  }
}
