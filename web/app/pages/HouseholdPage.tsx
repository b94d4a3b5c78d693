import { UnbuiltPage } from "./UnbuiltPage";

export function HouseholdPage() {
  return <UnbuiltPage title="Household" />;
}
