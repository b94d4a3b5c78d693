import { useMemo } from "react";
import type { CalendarItem } from "@pellory/contract";
import { useCalendars, useConnections, useDelegations } from "../../data/api/hooks";
import { useMe } from "../../data/session/useSession";
import { Button, Dialog, Modal } from "../../design/ui";
import { Editor } from "./Editor";
import { ownedCalendars } from "./rows";
import { usePermissionEditor } from "./store";

function EditorContent({ delegationId, ownerId }: { delegationId: string; ownerId: string }) {
  const me = useMe().data;
  const delegations = useDelegations();
  const calendars = useCalendars(ownerId);
  const connections = useConnections();
  const close = usePermissionEditor((s) => s.close);
  const owned = useMemo(() => ownedCalendars((calendars.data ?? []) as CalendarItem[]), [calendars.data]);
  if (!me || delegations.isPending || calendars.isPending) {
    return (
      <Dialog aria-label="Access" title="Access" description="Loading…">
        <p className="text-sm text-fg-muted">Loading permissions…</p>
      </Dialog>
    );
  }
  const view = delegations.data?.asOwner.find((v) => v.delegation.id === delegationId);
  if (!view || view.delegation.status === "revoked") {
    return (
      <Dialog aria-label="Access" title="Access" footer={<Button onPress={close}>Close</Button>}>
        <p className="text-sm">This person no longer has access to your calendars.</p>
      </Dialog>
    );
  }
  return (
    <Editor
      key={delegationId}
      view={view}
      owned={owned}
      connections={connections.data ?? []}
      user={me.user}
    />
  );
}

/** The permission editor while its store names a delegation; dismissing with unsaved changes asks first. */
export function PermissionEditorHost() {
  const { delegationId, dirty, close, setConfirmDiscard } = usePermissionEditor();
  const me = useMe().data;
  if (!delegationId || !me) return null;
  return (
    <Modal
      isOpen
      isDismissable
      size="full"
      className="max-w-[72rem]"
      onOpenChange={(open) => {
        if (open) return;
        if (dirty) setConfirmDiscard(true);
        else close();
      }}
    >
      <EditorContent delegationId={delegationId} ownerId={me.user.id} />
    </Modal>
  );
}
