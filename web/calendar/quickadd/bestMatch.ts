import type { Component, ParsedResult } from "chrono-node";

const scoredComponents: readonly Component[] = ["year", "month", "day", "weekday", "hour", "minute"];

/** How much of a date the match pins down: certain fields weigh most, a range next, length breaks near ties. */
export function dateMatchScore(match: ParsedResult): number {
  const certain = scoredComponents.filter((c) => match.start.isCertain(c)).length;
  return certain * 10 + (match.end ? 5 : 0) + match.text.length / 100;
}

/** The best-scoring match; on equal scores the earlier one in the parser's order. */
export function pickBestDateMatch<M extends ParsedResult>(matches: readonly M[]): M | null {
  let best: M | null = null;
  let bestScore = -Infinity;
  for (const match of matches) {
    const score = dateMatchScore(match);
    if (score > bestScore) {
      best = match;
      bestScore = score;
    }
  }
  return best;
}
