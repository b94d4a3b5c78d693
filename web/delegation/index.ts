export { createShellSlots } from "./people/slots";
export { usePermissionEditor } from "./editor/store";
export { usePreviewAs } from "./preview/store";
