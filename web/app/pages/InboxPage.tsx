import { UnbuiltPage } from "./UnbuiltPage";

export function InboxPage() {
  return <UnbuiltPage title="Inbox" />;
}
