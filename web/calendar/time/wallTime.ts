export interface WallTime {
  hour: number;
  minute: number;
}

const WALL_TIME_RE = /^(\d{1,2}):(\d{2})$/;

/** "9:05" or "09:05" as numbers; the numbers themselves are not range-checked. */
export function parseWallTime(text: string): WallTime {
  const m = WALL_TIME_RE.exec(text);
  if (!m) throw new RangeError(`not a wall time: ${text}`);
  return { hour: Number(m[1]), minute: Number(m[2]) };
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

export function formatWallTime(hour: number, minute: number): string {
  return `${pad2(hour)}:${pad2(minute)}`;
}
