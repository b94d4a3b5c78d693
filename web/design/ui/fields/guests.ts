import { emailSchema } from "@pellory/contract";

export type AddGuestsResult = { kind: "none" } | { kind: "error"; message: string } | { kind: "added"; guests: string[] };

/**
 * Splits typed text into addresses and appends the new ones (compared in lower
 * case), in typed order. One invalid part rejects the whole input.
 */
export function addGuests(current: readonly string[], input: string): AddGuestsResult {
  const parts = input
    .split(/[\s,;]+/u)
    .map((part) => part.trim())
    .filter((part) => part !== "");
  if (parts.length === 0) return { kind: "none" };
  const invalid = parts.find((part) => !emailSchema.safeParse(part).success);
  if (invalid !== undefined) return { kind: "error", message: `"${invalid}" is not an e-mail address.` };
  const seen = new Set(current.map((g) => g.toLowerCase()));
  const guests = [...current];
  for (const part of parts) {
    const key = part.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    guests.push(part);
  }
  return { kind: "added", guests };
}
