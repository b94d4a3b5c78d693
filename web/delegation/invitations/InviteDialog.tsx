import { useMemo, useState } from "react";
import { CheckboxGroup, Label } from "react-aria-components";
import type { CalendarItem, Delegation } from "@pellory/contract";
import { useToday } from "../../calendar/time";
import { useCalendars, useInviteDelegate } from "../../data/api/hooks";
import { useMe } from "../../data/session/useSession";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast";
import { Button, Checkbox, DateField, Dialog, Modal, Select, TextField } from "../../design/ui";
import { accessChoices, expiryChoices, type ExpiryChoice } from "../policy";
import { initialInviteForm, invitePayload, type InviteForm } from "./payload";
import { useInviteDialog } from "./store";

const calendarsItems = [
  { id: "all", label: "All calendars, and ones you connect later" },
  { id: "some", label: "Only the ones I choose" },
];
const choiceItems = accessChoices.filter((c) => c.id !== "custom").map((c) => ({ id: c.id, label: c.label, description: c.description }));

function InviteForm({ onDone }: { onDone: (d: Delegation) => void }) {
  const me = useMe().data!;
  const zone = me.user.timeZone;
  const locale = me.user.locale;
  const today = useToday(zone);
  const calendars = useCalendars(me.user.id);
  const owned = useMemo(() => ((calendars.data ?? []) as CalendarItem[]).filter((c) => c.access.role === "owner"), [calendars.data]);
  const invite = useInviteDelegate();
  const hide = useInviteDialog((s) => s.hide);
  const [form, setForm] = useState<InviteForm>(() => initialInviteForm(today));
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const patch = (p: Partial<InviteForm>) => setForm((f) => ({ ...f, ...p }));

  const submit = async () => {
    const payload = invitePayload(form, today, zone);
    if (!payload.ok) {
      setError(payload.error);
      return;
    }
    setError(null);
    setSending(true);
    try {
      const created = await invite.mutateAsync(payload.input);
      toast({ title: `Invitation sent to ${created.invitedEmail}`, tone: "success" });
      onDone(created);
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setSending(false);
    }
  };

  return (
    <form
      className="flex flex-col gap-4"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <TextField label="E-mail address" type="email" inputMode="email" isRequired autoFocus value={form.email} onChange={(email) => patch({ email })} description="They sign in with this address." />
      <TextField label="Name (optional)" value={form.name} onChange={(name) => patch({ name })} description="How they appear to you until they accept." />
      <Select label="Access" items={choiceItems} selectedKey={form.choice} onSelectionChange={(k) => patch({ choice: String(k) })} description="Fine-tune each calendar after inviting them." />
      <Select label="Calendars" items={calendarsItems} selectedKey={form.calendars} onSelectionChange={(k) => patch({ calendars: k === "some" ? "some" : "all" })} />
      {form.calendars === "some" ? (
        <CheckboxGroup value={[...form.calendarIds]} onChange={(calendarIds) => patch({ calendarIds })} className="flex flex-col gap-1">
          <Label className="text-sm font-medium">Share these calendars</Label>
          {owned.map((c) => <Checkbox key={c.id} value={c.id}>{c.name}</Checkbox>)}
        </CheckboxGroup>
      ) : null}
      <Select
        label="Access ends"
        items={expiryChoices(today, locale, form.expiry)}
        selectedKey={form.expiry.choice}
        onSelectionChange={(k) => patch({ expiry: { ...form.expiry, choice: String(k) as ExpiryChoice } })}
      />
      {form.expiry.choice === "date" ? (
        <DateField label="Last day of access" value={form.expiry.date} onChange={(date) => patch({ expiry: { choice: "date", date } })} />
      ) : null}
      {error ? <p role="alert" className="text-sm text-danger">{error}</p> : null}
      <div className="flex justify-end gap-2">
        <Button onPress={hide}>Cancel</Button>
        <Button type="submit" variant="primary" isDisabled={sending}>Send invitation</Button>
      </div>
    </form>
  );
}

function Done({ email }: { email: string }) {
  const hide = useInviteDialog((s) => s.hide);
  return (
    <div className="flex flex-col gap-3">
      <p className="text-sm font-medium">{`Invitation sent to ${email}.`}</p>
      <p className="text-sm text-fg-muted">The link in the e-mail is valid for 14 days. You can change their access any time, even before they accept.</p>
      <div className="flex justify-end">
        <Button variant="primary" onPress={hide} autoFocus>Done</Button>
      </div>
    </div>
  );
}

/** The invite dialog; mounted only while its store is open, so each opening starts an empty form. */
export function InviteDialog() {
  const hide = useInviteDialog((s) => s.hide);
  const [sent, setSent] = useState<Delegation | null>(null);
  return (
    <Modal isOpen isDismissable size="md" onOpenChange={(open) => { if (!open) hide(); }}>
      <Dialog title="Invite someone to help" description="They get an e-mail with a link. You choose exactly what they can see and change.">
        {sent ? <Done email={sent.invitedEmail} /> : <InviteForm onDone={setSent} />}
      </Dialog>
    </Modal>
  );
}
