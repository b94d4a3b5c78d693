import { HouseholdPage as HouseholdRoute } from "../../calendar/household";
import { useShell } from "../shell/context";
import { useOverlayClaim } from "../shell/overlayClaims";

export function HouseholdPage() {
  // The household shows no header, rail or panel while it is open.
  useOverlayClaim(true);
  return <HouseholdRoute scope={useShell()} />;
}
