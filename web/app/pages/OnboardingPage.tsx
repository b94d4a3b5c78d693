import { UnbuiltPage } from "./UnbuiltPage";

export function OnboardingPage() {
  return <UnbuiltPage title="Get started" centered />;
}
