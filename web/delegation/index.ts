export { createShellSlots } from "./people/slots";
export { usePermissionEditor } from "./editor/store";
export { usePreviewAs } from "./preview/store";
export { useInviteDialog } from "./invitations/store";
export { usePrincipalMenu } from "./principals/store";
export { usePrincipalChoices, useCurrentChoice, useSwitchPrincipal } from "./principals/hooks";
export { principalShortcutDescriptions } from "./principals/shortcuts";
export { PeopleAccessSection } from "./people-access/PeopleAccessSection";
