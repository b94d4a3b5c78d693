// Seeded random event sets: 95 % timed (mostly 15 minutes to 3 hours in working hours,
// some overnight), 5 % all-day spanning one to three days.
export interface BenchEvent {
  id: string;
  allDay: boolean;
  start: string;
  end: string;
  title: string;
}

function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const words = ["Review", "Standup", "Planning", "Lunch", "Call", "Focus", "Sync", "Interview", "Demo", "Retro"];

export function eventSet(n: number, firstDay: string, days: number, offsetHours: number, seed = 42): BenchEvent[] {
  const random = rng(seed);
  const base = Date.parse(`${firstDay}T00:00:00Z`) - offsetHours * 3_600_000;
  const out: BenchEvent[] = [];
  for (let i = 0; i < n; i++) {
    const id = `ev${String(i).padStart(6, "0")}`;
    const title = `${words[i % words.length] as string} ${i}`;
    const kind = random();
    const day = Math.floor(random() * days);
    if (kind < 0.05) {
      const span = 1 + Math.floor(random() * 3);
      const s = new Date(Date.parse(`${firstDay}T00:00:00Z`) + day * 86_400_000);
      const e = new Date(s.getTime() + span * 86_400_000);
      out.push({ id, allDay: true, start: s.toISOString().slice(0, 10), end: e.toISOString().slice(0, 10), title });
      continue;
    }
    const minute = kind < 0.1 ? Math.floor(random() * 1440) : 420 + Math.floor(random() * 660);
    const length = kind < 0.1 ? 240 + Math.floor(random() * 600) : 15 + Math.floor(random() * 12) * 15;
    const startMs = base + day * 86_400_000 + Math.round(minute / 5) * 5 * 60_000;
    out.push({ id, allDay: false, start: new Date(startMs).toISOString(), end: new Date(startMs + length * 60_000).toISOString(), title });
  }
  return out;
}
