import { UnbuiltPage } from "./UnbuiltPage";

export function SearchPage() {
  return <UnbuiltPage title="Search" />;
}
