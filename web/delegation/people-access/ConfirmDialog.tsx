import { useState, type ReactNode } from "react";
import { Button, Dialog, Modal } from "../../design/ui";

/** An alert dialog with a safe button and a dangerous one that shows busy until its work ends. */
export function ConfirmDialog({ title, children, keepLabel, confirmLabel, onConfirm, onClose }: {
  title: string; children: ReactNode; keepLabel: string; confirmLabel: string; onConfirm: () => Promise<unknown>; onClose: () => void;
}) {
  const [busy, setBusy] = useState(false);
  return (
    <Modal isOpen isDismissable={!busy} size="sm" onOpenChange={(open) => { if (!open) onClose(); }}>
      <Dialog role="alertdialog" title={title} showClose={false}>
        <div className="flex flex-col gap-3 text-sm">
          {children}
          <div className="flex justify-end gap-2">
            <Button autoFocus isDisabled={busy} onPress={onClose}>{keepLabel}</Button>
            <Button
              variant="danger"
              isDisabled={busy}
              onPress={async () => {
                setBusy(true);
                try {
                  await onConfirm();
                } finally {
                  setBusy(false);
                  onClose();
                }
              }}
            >
              {confirmLabel}
            </Button>
          </div>
        </div>
      </Dialog>
    </Modal>
  );
}
