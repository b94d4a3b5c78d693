import type { CalendarSet, Connection } from "@pellory/contract";
import type { ContinueOnboarding } from "./continueRecord";

/** The connection a just-finished connect made (or renewed): a new one first, else the latest updated. */
export function pickNewConnection(
  connections: readonly Connection[],
  provider: string | null,
  record: Pick<ContinueOnboarding, "knownConnectionIds"> | null,
): string | null {
  const live = connections.filter((c) => c.status !== "disconnected" && (provider === null || c.provider === provider));
  const known = record?.knownConnectionIds ? new Set(record.knownConnectionIds) : null;
  const unseen = known ? live.filter((c) => !known.has(c.id)) : [];
  const pool = unseen.length > 0 ? unseen : live;
  const sorted = [...pool].sort((a, b) => Date.parse(b.updatedAt) - Date.parse(a.updatedAt) || Date.parse(b.createdAt) - Date.parse(a.createdAt));
  return sorted[0]?.id ?? null;
}

/** The smallest digit 1 to 9 no set uses as its key, or null when all nine are taken. */
export function firstFreeHotkey(sets: readonly Pick<CalendarSet, "hotkey">[]): number | null {
  const used = new Set(sets.map((s) => s.hotkey));
  for (let key = 1; key <= 9; key++) if (!used.has(key)) return key;
  return null;
}

/** An account's short label: whole up to 24 characters, else cut keeping "@…" when the "@" comes late. */
export function shortAccountLabel(text: string): string {
  const trimmed = text.trim();
  const chars = [...trimmed];
  if (chars.length <= 24) return trimmed;
  const at = chars.indexOf("@");
  if (at >= 22) return `${chars.slice(0, 22).join("")}@…`;
  return `${chars.slice(0, 23).join("")}…`;
}
