import { UnbuiltPage } from "./UnbuiltPage";

export function InvitePage() {
  return <UnbuiltPage title="Invitation" centered />;
}
