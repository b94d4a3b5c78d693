import { OnboardingPage as Onboarding } from "../../account/onboarding/OnboardingPage";
import { SessionGate } from "../router/SessionGate";

export function OnboardingPage() {
  return <SessionGate>{(me) => <Onboarding me={me} />}</SessionGate>;
}
