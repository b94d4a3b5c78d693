import type { Connection } from "@pellory/contract";
import { Button } from "../../../design/ui/Button";
import { Dialog } from "../../../design/ui/Dialog";
import { Modal } from "../../../design/ui/Modal";
import { providerNames } from "../../../design/messages/texts";

export interface DisconnectDialogProps {
  connection: Connection | null;
  busy: boolean;
  onClose: () => void;
  onConfirm: (connection: Connection) => void;
}

export function DisconnectDialog({ connection, busy, onClose, onConfirm }: DisconnectDialogProps) {
  const name = connection ? providerNames[connection.provider] : "";
  return (
    <Modal size="sm" isDismissable isOpen={connection !== null} onOpenChange={(open) => !open && onClose()}>
      <Dialog
        title={`Disconnect ${name}?`}
        description={connection ? (connection.email ?? connection.displayName ?? "") : ""}
        footer={
          <>
            <Button variant="ghost" onPress={onClose}>
              Cancel
            </Button>
            <Button variant="danger" isPending={busy} onPress={() => connection && onConfirm(connection)}>
              Disconnect
            </Button>
          </>
        }
      >
        <div className="flex flex-col gap-2 text-sm">
          <p>{`Pellory stops syncing this account, revokes its access and deletes the calendars and events it copied from it. Nothing is deleted at ${name}: your calendars there stay as they are.`}</p>
          <p>
            Delegates lose access to these calendars, and changes still waiting to reach them are cancelled. Connecting the account again later starts a
            fresh copy; your activity log keeps the history.
          </p>
        </div>
      </Dialog>
    </Modal>
  );
}
