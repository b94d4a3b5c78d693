const maxNameLength = 200;

function cut(text: string): string {
  const points = Array.from(text);
  return points.length > maxNameLength ? points.slice(0, maxNameLength).join("") : text;
}

const lettersOnly = /^\p{L}+$/u;

function capitalise(piece: string): string {
  const mixed = piece !== piece.toLowerCase() && piece !== piece.toUpperCase();
  if (mixed) return piece;
  const [first = "", ...rest] = Array.from(piece);
  return first.toUpperCase() + rest.join("").toLowerCase();
}

/**
 * A display name: the first usable given name, else one made from the
 * address's local part ("ada.lovelace+work@…" → "Ada Lovelace"). When no
 * piece of the local part is all letters, the local part itself is used, so
 * a non-blank address always gives a name.
 */
export function displayNameFrom(email: string, names: ReadonlyArray<string | null | undefined> = []): string {
  for (const name of names) {
    const trimmed = name?.trim();
    if (trimmed && !trimmed.includes("@")) return cut(trimmed);
  }
  const address = email.trim();
  const at = address.indexOf("@");
  const local = at >= 0 ? address.slice(0, at) : address;
  const plus = local.indexOf("+");
  const base = plus >= 0 ? local.slice(0, plus) : local;
  const pieces = base
    .split(/[._-]+/u)
    .filter((piece) => lettersOnly.test(piece))
    .map(capitalise);
  if (pieces.length > 0) return cut(pieces.join(" "));
  return cut(local || address);
}

export function trimmedOrNull(text: string | null | undefined): string | null {
  const trimmed = text?.trim();
  return trimmed ? trimmed : null;
}
