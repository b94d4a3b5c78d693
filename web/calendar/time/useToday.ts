import { useEffect, useState } from "react";
import { todayIn } from "./instants";

const RECHECK_MS = 60_000;

/** Today's date in the zone; a calendar left open past midnight moves on within a minute. */
export function useToday(zone: string): string {
  const [today, setToday] = useState(() => todayIn(zone));
  useEffect(() => {
    setToday(todayIn(zone));
    const timer = setInterval(() => setToday(todayIn(zone)), RECHECK_MS);
    return () => clearInterval(timer);
  }, [zone]);
  return today;
}
