// One lookup from a user id to the name and hue every delegation screen shows for that person.
import { useMemo } from "react";
import { personHueForUser, type DelegationList, type Me } from "@pellory/contract";
import { useDelegations } from "../../data/api/hooks";
import { useMe } from "../../data/session/useSession";
import type { PaletteHue } from "../../design/tokens/palette";
import { delegateColors, delegateName, personColors } from "./people";

export interface PersonEntry {
  userId: string;
  name: string;
  hue: PaletteHue;
  isMe: boolean;
}
export type PeopleLookup = (userId: string | null | undefined) => PersonEntry | null;

export function buildPeopleDirectory(me: Me | undefined, delegations: DelegationList | undefined): PeopleLookup {
  const entries = new Map<string, PersonEntry>();
  const add = (entry: PersonEntry) => {
    if (!entries.has(entry.userId)) entries.set(entry.userId, entry);
  };
  if (me) {
    for (const p of me.principals) {
      const isMe = p.userId === me.user.id;
      add({ userId: p.userId, name: isMe ? "You" : p.displayName, hue: personColors(p), isMe });
    }
  }
  for (const view of delegations?.asOwner ?? []) {
    const id = view.delegation.delegateUserId;
    if (id) add({ userId: id, name: delegateName(view), hue: delegateColors(view), isMe: false });
  }
  for (const view of delegations?.asDelegate ?? []) {
    add({ userId: view.owner.userId ?? view.delegation.tenantId, name: view.owner.displayName, hue: personColors(view.owner), isMe: false });
  }
  if (me) add({ userId: me.user.id, name: "You", hue: personColors({ hue: personHueForUser(me.user.id) }), isMe: true });
  return (userId) => (userId ? (entries.get(userId) ?? null) : null);
}

export function usePeopleDirectory(): PeopleLookup {
  const me = useMe().data;
  const delegations = useDelegations().data;
  return useMemo(() => buildPeopleDirectory(me, delegations), [me, delegations]);
}
