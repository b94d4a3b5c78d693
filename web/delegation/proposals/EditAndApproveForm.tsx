import { useMemo, useState } from "react";
import type { ProposalView } from "@pellory/contract";
import { Button, Dialog, Modal, TextField } from "../../design/ui";
import { amendFields, buildAmendedPayload, initialAmendForm, type AmendForm } from "./amend";
import type { ProposalSummary } from "./summary";

export interface EditAndApproveFormProps {
  view: ProposalView;
  summary: ProposalSummary;
  proposerName: string;
  timeZone: string;
  onClose: () => void;
  /** Resolves to whether the approval went through; the dialog stays open when it did not. */
  onApprove: (payload: unknown) => Promise<boolean>;
}

function DateInput({ label, value, onChange }: { label: string; value: string; onChange: (v: string) => void }) {
  return <TextField label={label} type="date" value={value} onChange={onChange} className="flex-1" />;
}

export function EditAndApproveForm({ view, summary, proposerName, timeZone, onClose, onApprove }: EditAndApproveFormProps) {
  const fields = useMemo(() => amendFields(view, summary.span), [view, summary.span]);
  const [form, setForm] = useState<AmendForm>(() => initialAmendForm(summary.title, summary.span, timeZone));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (patch: Partial<AmendForm>) => setForm((f) => ({ ...f, ...patch }));

  const submit = async () => {
    const out = buildAmendedPayload(view, form, fields);
    if (!out.ok) { setError(out.error); return; }
    setError(null);
    setBusy(true);
    const ok = await onApprove(out.payload).finally(() => setBusy(false));
    if (ok) onClose();
  };

  return (
    <Modal isOpen isDismissable onOpenChange={(open) => { if (!open) onClose(); }}>
      <Dialog
        title="Edit and approve"
        description={`${proposerName}'s proposal on ${view.calendar.name}. Your version is what gets written.`}
        footer={
          <>
            <Button variant="ghost" onPress={onClose} isDisabled={busy}>Cancel</Button>
            <Button variant="primary" isPending={busy} onPress={() => void submit()}>Approve</Button>
          </>
        }
      >
        <form className="flex flex-col gap-3" onSubmit={(e) => { e.preventDefault(); void submit(); }}>
          {!fields.title && !fields.times ? <p className="text-sm text-fg-muted">This proposal has nothing to adjust; approve it as it is.</p> : null}
          {fields.title ? <TextField label="Title" isRequired autoFocus value={form.title} onChange={(title) => set({ title })} /> : null}
          {fields.times ? (
            form.allDay ? (
              <div className="flex gap-2">
                <DateInput label="Starts" value={form.startDate} onChange={(startDate) => set({ startDate })} />
                <DateInput label="Ends" value={form.endDate} onChange={(endDate) => set({ endDate })} />
              </div>
            ) : (
              <div className="grid grid-cols-2 gap-2">
                <DateInput label="Starts" value={form.startDate} onChange={(startDate) => set({ startDate })} />
                <TextField label="From" type="time" value={form.startTime} onChange={(startTime) => set({ startTime })} />
                <DateInput label="Ends" value={form.endDate} onChange={(endDate) => set({ endDate })} />
                <TextField label="To" type="time" value={form.endTime} onChange={(endTime) => set({ endTime })} />
              </div>
            )
          ) : null}
          <p role="alert" className="text-sm text-danger">{error ?? ""}</p>
        </form>
      </Dialog>
    </Modal>
  );
}
