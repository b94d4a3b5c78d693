import { createContext, useContext } from "react";

/** 0 = Sunday … 6 = Saturday; undefined follows the locale. The app shell provides the user's choice. */
export const WeekStartContext = createContext<number | undefined>(undefined);

const dayNames = ["sun", "mon", "tue", "wed", "thu", "fri", "sat"] as const;
export type DayName = (typeof dayNames)[number];

export function useFirstDayOfWeek(override?: number): DayName | undefined {
  const fromShell = useContext(WeekStartContext);
  const value = override ?? fromShell;
  return value === undefined ? undefined : dayNames[((value % 7) + 7) % 7];
}
