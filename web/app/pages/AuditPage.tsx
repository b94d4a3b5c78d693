import { UnbuiltPage } from "./UnbuiltPage";

export function AuditPage() {
  return <UnbuiltPage title="Activity" />;
}
