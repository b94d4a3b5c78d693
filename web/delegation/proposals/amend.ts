// The fields of "Edit and approve" and the payload they build, checked against the contract before it is sent.
import { addDays, EventDraft, eventPatchSchema, eventTimesSchema, type EventTime, type ProposalView } from "@pellory/contract";
import { instantParts, zonedInstant } from "../../calendar/time/instants";
import type { Span } from "./summary";

export interface AmendForm {
  title: string;
  allDay: boolean;
  startDate: string;
  startTime: string;
  endDate: string;
  endTime: string;
  /** The zone of each end of a timed span, kept so each end is written back in its own zone. */
  startZone: string;
  endZone: string;
}

export interface AmendFields { title: boolean; times: boolean }

type Payload = Record<string, unknown>;
const payloadOf = (view: ProposalView) => (view.proposal.payload ?? {}) as Payload;

/** Which fields the form offers for this proposal and its summary's span. */
export function amendFields(view: ProposalView, span: Span | null): AmendFields {
  const p = payloadOf(view);
  const op = view.proposal.op;
  const title = op === "create" || (op === "update" && typeof p.title === "string");
  const timed = op === "create" || op === "move" || (op === "update" && (p.start !== undefined || p.end !== undefined));
  return { title, times: timed && span !== null };
}

export function initialAmendForm(title: string, span: Span | null, viewerZone: string): AmendForm {
  const base = { title, startTime: "09:00", endTime: "10:00", startZone: viewerZone, endZone: viewerZone };
  if (!span) return { ...base, allDay: false, startDate: "", endDate: "" };
  if ("date" in span.start && "date" in span.end) {
    const last = addDays(span.end.date, -1);
    return { ...base, allDay: true, startDate: span.start.date, endDate: last < span.start.date ? span.start.date : last };
  }
  const zoneOf = (t: EventTime) => ("timeZone" in t && t.timeZone ? t.timeZone : viewerZone);
  const partsOf = (t: EventTime, zone: string) => ("instant" in t ? instantParts(t.instant, zone) : { date: t.date, time: "09:00" });
  const startZone = zoneOf(span.start);
  const endZone = zoneOf(span.end);
  const s = partsOf(span.start, startZone);
  const e = partsOf(span.end, endZone);
  return { ...base, allDay: false, startDate: s.date, startTime: s.time, endDate: e.date, endTime: e.time, startZone, endZone };
}

function timesOf(form: AmendForm): { start: EventTime; end: EventTime } | null {
  if (form.startDate === "" || form.endDate === "") return null;
  if (form.allDay) {
    const end = form.endDate < form.startDate ? form.startDate : addDays(form.endDate, 1);
    return { start: { date: form.startDate }, end: { date: end } };
  }
  try {
    return {
      start: { instant: zonedInstant(form.startDate, form.startTime, form.startZone), timeZone: form.startZone },
      end: { instant: zonedInstant(form.endDate, form.endTime, form.endZone), timeZone: form.endZone },
    };
  } catch {
    return null;
  }
}

export type AmendResult = { ok: true; payload: unknown } | { ok: false; error: string };
const spanError: AmendResult = { ok: false, error: "The event must end after it starts." };

export function buildAmendedPayload(view: ProposalView, form: AmendForm, fields: AmendFields): AmendResult {
  const p = payloadOf(view);
  const title = form.title.trim();
  const times = fields.times ? timesOf(form) : null;
  switch (view.proposal.op) {
    case "delete":
      return { ok: false, error: "A deletion has nothing to edit." };
    case "create": {
      if (title === "") return { ok: false, error: "Add a title." };
      const parsed = EventDraft.safeParse({ ...p, title, ...(times ?? {}) });
      return parsed.success ? { ok: true, payload: parsed.data } : spanError;
    }
    case "move": {
      if (!times) return { ok: false, error: "Nothing to change." };
      const parsed = eventTimesSchema.safeParse(times);
      return parsed.success ? { ok: true, payload: parsed.data } : spanError;
    }
    case "update": {
      if (fields.title && title === "") return { ok: false, error: "Add a title." };
      const next: Payload = { ...p };
      if (fields.title) next.title = title;
      if (times && (p.start !== undefined || p.end !== undefined)) { next.start = times.start; next.end = times.end; }
      const parsed = eventPatchSchema.safeParse(next);
      return parsed.success ? { ok: true, payload: parsed.data } : spanError;
    }
  }
}
