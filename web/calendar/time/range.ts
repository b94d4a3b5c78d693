/**
 * A half-open run of calendar days: `start` (YYYY-MM-DD) and a positive whole
 * number of `days`; the last day is start + days − 1.
 */
export interface DateRange {
  start: string;
  days: number;
}
