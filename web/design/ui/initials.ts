const wordStart = /^[\p{L}\p{N}]/u;

function firstCodePoint(word: string): string {
  // Code points, not UTF-16 units, so letters outside the basic plane survive whole.
  return String.fromCodePoint(word.codePointAt(0) ?? 0);
}

/**
 * Up to two letters for an avatar: the first of the first word and, with two
 * or more words, of the last. Words must begin with a letter or digit.
 */
export function initialsOf(name: string): string {
  const words = name
    .normalize("NFC")
    .trim()
    .split(/\s+/u)
    .filter((word) => wordStart.test(word));
  const first = words[0];
  if (first === undefined) return "";
  const last = words.length >= 2 ? words[words.length - 1] : undefined;
  return (firstCodePoint(first) + (last ? firstCodePoint(last) : "")).toUpperCase();
}
