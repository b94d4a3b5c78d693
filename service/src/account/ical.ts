import type { Calendar, EventTime, StoredEvent } from "../store/types";

/** Escapes a text value as iCalendar wants it (backslash, semicolon, comma, line breaks). */
function text(value: string): string {
  return value.replace(/\\/g, "\\\\").replace(/;/g, "\\;").replace(/,/g, "\\,").replace(/\r\n|\r|\n/g, "\\n");
}

/** Folds a content line at 75 octets, never inside a UTF-8 sequence. */
function fold(line: string): string {
  const out: string[] = [];
  let current = "";
  let bytes = 0;
  for (const ch of line) {
    const size = Buffer.byteLength(ch);
    if (bytes + size > (out.length === 0 ? 75 : 74)) { out.push(current); current = ""; bytes = 0; }
    current += ch;
    bytes += size;
  }
  out.push(current);
  return out.join("\r\n ");
}

function utc(instant: string): string {
  return new Date(instant).toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
}

function timeProp(name: string, t: EventTime): string {
  return "date" in t ? `${name};VALUE=DATE:${t.date.replace(/-/g, "")}` : `${name}:${utc(t.instant)}`;
}

/** One calendar's events as an iCalendar file (times in UTC, all-day events as dates). */
export function calendarToICalendar(calendar: Calendar, events: readonly StoredEvent[], stampMs: number): string {
  const stamp = utc(new Date(stampMs).toISOString());
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Pellory//Data export//EN", `X-WR-CALNAME:${text(calendar.name)}`];
  for (const e of events) {
    lines.push("BEGIN:VEVENT", `UID:${text(e.providerIds.iCalUid ?? `${e.id}@pellory`)}`, `DTSTAMP:${stamp}`,
      timeProp("DTSTART", e.start), timeProp("DTEND", e.end), `SUMMARY:${text(e.title)}`);
    if (e.description) lines.push(`DESCRIPTION:${text(e.description)}`);
    if (e.location) lines.push(`LOCATION:${text(e.location)}`);
    if (e.rrule) lines.push(`RRULE:${e.rrule.replace(/^RRULE:/, "")}`);
    if (e.originalStart) lines.push(timeProp("RECURRENCE-ID", e.originalStart));
    for (const x of e.exdates) lines.push(timeProp("EXDATE", x));
    lines.push(`STATUS:${e.status.toUpperCase()}`, "END:VEVENT");
  }
  lines.push("END:VCALENDAR");
  return lines.map(fold).join("\r\n") + "\r\n";
}
