// What the delegate may see and do on one calendar, in plain words.
import type { CalendarAccess, GrantPolicy } from "@pellory/contract";
import { deleteLevel, editLevel, type Level } from "../policy";

interface AccessFacts {
  visibility: GrantPolicy["visibility"];
  canCreate: boolean;
  edit: Level;
  delete: Level;
  canInvite: boolean;
  mode: "direct" | "propose" | null;
}

export interface AccessWords {
  sees: string;
  can: string;
  approval: string | null;
}

const seesWords: Record<GrantPolicy["visibility"], string> = {
  full: "Everything, including details and guests",
  titles: "Titles and times, no details",
  free_busy: "Busy times only",
  none: "Nothing",
};

function factsOf(input: CalendarAccess | GrantPolicy): AccessFacts {
  if ("edit" in input) return input;
  return { visibility: input.visibility, canCreate: input.canCreate, edit: editLevel(input), delete: deleteLevel(input), canInvite: input.canInvite, mode: input.mode };
}

export function accessWords(input: CalendarAccess | GrantPolicy, owner: string): AccessWords {
  const f = factsOf(input);
  const parts: string[] = [];
  if (f.canCreate) parts.push("Add events");
  if (f.edit === "all") parts.push("Edit any event");
  else if (f.edit === "own") parts.push("Edit your own events");
  if (f.delete === "all") parts.push("Delete any event");
  else if (f.delete === "own") parts.push("Delete your own events");
  if (f.canInvite) parts.push("Invite guests");
  return {
    sees: seesWords[f.visibility],
    can: parts.length > 0 ? parts.join(" · ") : "View only",
    approval: parts.length === 0 ? null : f.mode === "propose" ? `Need ${owner}’s approval first` : "Apply right away",
  };
}

/** Why some of the owner's events show only as busy to the delegate, or null. */
export function filtersNote(grant: Pick<GrantPolicy, "hidePrivate" | "hideKeywords" | "hideCategories"> | null | undefined, owner: string): string | null {
  if (!grant) return null;
  const terms = grant.hideKeywords.length > 0 || grant.hideCategories.length > 0;
  if (grant.hidePrivate && terms) return "Private events and some others show only as busy";
  if (grant.hidePrivate) return "Private events show only as busy";
  if (terms) return `Some events show only as busy (${owner}’s filters)`;
  return null;
}
