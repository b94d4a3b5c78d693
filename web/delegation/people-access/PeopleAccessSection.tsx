import { useMe } from "../../data/session/useSession";
import { HelperCard } from "./HelperCard";
import { OwnerCard } from "./OwnerCard";

/** The settings section "People and access": both cards, for the settings page to place. */
export function PeopleAccessSection() {
  const me = useMe().data;
  if (!me) return null;
  return (
    <div className="flex flex-col gap-4">
      <OwnerCard me={me} />
      <HelperCard me={me} />
    </div>
  );
}
