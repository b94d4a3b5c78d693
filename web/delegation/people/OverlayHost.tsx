import { Suspense, lazy } from "react";
import { useCommand } from "../../data/services/commandBus";
import { usePermissionEditor } from "../editor/store";
import { useInviteDialog } from "../invitations/store";
import { usePreviewAs } from "../preview/store";
import { householdChoiceKey, selfChoiceKey } from "../principals/choices";
import { useCurrentChoice, usePrincipalChoices, useSwitchPrincipal } from "../principals/hooks";
import { usePrincipalMenu } from "../principals/store";

// Loaded on first use: most sessions never open any of them.
const PermissionEditorHost = lazy(() => import("../editor/PermissionEditorHost").then((m) => ({ default: m.PermissionEditorHost })));
const PreviewHost = lazy(() => import("../preview/PreviewHost").then((m) => ({ default: m.PreviewHost })));
const InviteDialog = lazy(() => import("../invitations/InviteDialog").then((m) => ({ default: m.InviteDialog })));

/** The whose-calendars commands, wherever the shell is mounted. */
function usePrincipalCommands() {
  const choices = usePrincipalChoices();
  const current = useCurrentChoice();
  const switchTo = useSwitchPrincipal();
  const setMenuOpen = usePrincipalMenu((s) => s.setOpen);
  useCommand((command) => {
    if (command.type === "principal-menu") setMenuOpen(true);
    else if (command.type === "principal") {
      const choice = choices.filter((c) => c.kind !== "household")[command.index];
      if (choice && choice.key !== current) switchTo(choice.key);
    } else if (command.type === "household") switchTo(current === householdChoiceKey ? selfChoiceKey : householdChoiceKey);
  });
}

/** Mounts the delegation overlays only while their stores are open, and handles the whose-calendars commands. */
export function OverlayHost() {
  usePrincipalCommands();
  const inviting = useInviteDialog((s) => s.open);
  const editing = usePermissionEditor((s) => s.delegationId !== null);
  const previewing = usePreviewAs((s) => s.target !== null);
  return (
    <Suspense fallback={null}>
      {inviting ? <InviteDialog /> : null}
      {editing ? <PermissionEditorHost /> : null}
      {previewing ? <PreviewHost /> : null}
    </Suspense>
  );
}
