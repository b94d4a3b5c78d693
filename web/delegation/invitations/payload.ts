// What the invite form sends, or why it sends nothing.
import { Email, type InviteInput } from "@pellory/contract";
import { expiresAtOf, parseChoice, type ExpiryState } from "../policy";

export interface InviteForm {
  email: string;
  name: string;
  choice: string;
  calendars: "all" | "some";
  calendarIds: readonly string[];
  expiry: ExpiryState;
}

export const initialInviteForm = (today: string): InviteForm => ({
  email: "", name: "", choice: "scheduler+propose", calendars: "all", calendarIds: [], expiry: { choice: "never", date: today },
});

export type InvitePayload = { ok: true; input: InviteInput } | { ok: false; error: string };

export function invitePayload(form: InviteForm, today: string, timeZone: string): InvitePayload {
  const email = form.email.trim();
  if (!Email.safeParse(email).success) return { ok: false, error: "Enter a valid e-mail address." };
  if (form.calendars === "some" && form.calendarIds.length === 0) return { ok: false, error: "Choose at least one calendar, or share all of them." };
  const parsed = parseChoice(form.choice);
  if (!parsed) return { ok: false, error: "Choose what they can do." };
  const input: InviteInput = { email, preset: parsed.preset, mode: parsed.mode };
  const label = form.name.trim();
  if (label !== "") input.label = label;
  const expiresAt = expiresAtOf(form.expiry, today, timeZone);
  if (expiresAt !== null) input.expiresAt = expiresAt;
  if (form.calendars === "some") input.calendarIds = [...form.calendarIds] as NonNullable<InviteInput["calendarIds"]>;
  return { ok: true, input };
}
