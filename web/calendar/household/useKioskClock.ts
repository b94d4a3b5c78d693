import { useCallback, useEffect, useRef, useState } from "react";
import { crossedWallHour, inDimWindow, kioskTickMs, wakeMs } from "./kiosk";
import { todayIn } from "../time/instants";

export interface KioskClock {
  now: number;
  dimmed: boolean;
  wake: () => void;
}

/**
 * The wall display's clock: a tick at once and every 30 s while kiosk mode is on; a tick that
 * passes 03:00 while another day is shown calls `onRollover`. The first tick only records its
 * time, having no earlier tick to compare with.
 */
export function useKioskClock(kiosk: boolean, date: string, zone: string, onRollover: () => void): KioskClock {
  const [now, setNow] = useState(() => Date.now());
  const [wakeUntil, setWakeUntil] = useState(0);
  const previous = useRef<number | null>(null);
  const latest = useRef({ date, zone, onRollover });
  latest.current = { date, zone, onRollover };

  useEffect(() => {
    if (!kiosk) {
      previous.current = null;
      return;
    }
    const tick = () => {
      const t = Date.now();
      const { date: shown, zone: z, onRollover: roll } = latest.current;
      const before = previous.current;
      if (before !== null && crossedWallHour(before, t, z) && shown !== todayIn(z, t)) roll();
      previous.current = t;
      setNow(t);
    };
    tick();
    const id = setInterval(tick, kioskTickMs);
    return () => clearInterval(id);
  }, [kiosk]);

  const wake = useCallback(() => setWakeUntil(Date.now() + wakeMs), []);
  const dimmed = kiosk && inDimWindow(now, zone) && now > wakeUntil;
  return { now, dimmed, wake };
}
