// Words a date phrase leaves dangling at the end of a title ("Lunch at", "Trip from").
const TRAILING_CONNECTOR_RE = /\s(?:at|on|from|by|for|in|the|this|next|until|to|-|–)$/i;
const LEADING_RE = /^(?:at|on) /i;

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

/** The event title left from the typed line: trailing connector words and one leading "at"/"on" dropped. */
export function cleanQuickAddTitle(text: string): string {
  let title = collapse(text);
  for (let cut = title.replace(TRAILING_CONNECTOR_RE, ""); cut !== title; cut = title.replace(TRAILING_CONNECTOR_RE, "")) {
    title = cut.trim();
  }
  return title.replace(LEADING_RE, "").trim();
}
