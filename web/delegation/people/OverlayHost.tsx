import { Suspense, lazy } from "react";
import { usePermissionEditor } from "../editor/store";
import { usePreviewAs } from "../preview/store";

// Loaded on first use: most sessions never open either.
const PermissionEditorHost = lazy(() => import("../editor/PermissionEditorHost").then((m) => ({ default: m.PermissionEditorHost })));
const PreviewHost = lazy(() => import("../preview/PreviewHost").then((m) => ({ default: m.PreviewHost })));

/** Mounts the delegation overlays only while their stores are open. */
export function OverlayHost() {
  const editing = usePermissionEditor((s) => s.delegationId !== null);
  const previewing = usePreviewAs((s) => s.target !== null);
  return (
    <Suspense fallback={null}>
      {editing ? <PermissionEditorHost /> : null}
      {previewing ? <PreviewHost /> : null}
    </Suspense>
  );
}
