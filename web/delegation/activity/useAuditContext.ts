import { useMemo } from "react";
import type { AuditEvent } from "@pellory/contract";
import { useCalendars, useDelegations } from "../../data/api/hooks";
import { delegateName } from "../people/people";
import { usePeopleDirectory } from "../people/directory";
import { useViewer } from "../proposals/viewer";
import type { AuditDescribeContext } from "./describe";

/** What the describer needs to name things, built over the entries on screen. */
export function useAuditContext(entries: readonly AuditEvent[], principalId: string): AuditDescribeContext {
  const { timeZone, locale, userId } = useViewer();
  const calendars = useCalendars(principalId);
  const delegations = useDelegations({ enabled: principalId === userId });
  const people = usePeopleDirectory();
  return useMemo(() => {
    const calendarNames = new Map((calendars.data ?? []).map((c) => [c.id as string, c.name]));
    const delegates = new Map((delegations.data?.asOwner ?? []).map((d) => [d.delegation.id as string, delegateName(d)]));
    const titles = new Map<string, string>();
    const authors = new Map<string, string>();
    for (const e of entries) {
      if (e.action !== "proposal.create" || !e.proposalId) continue;
      const after = e.after as Record<string, unknown> | null;
      if (after && typeof after === "object" && typeof after.title === "string") titles.set(e.proposalId, after.title);
      const author = people(e.actorId)?.name;
      if (author) authors.set(e.proposalId, author);
    }
    return {
      timeZone, locale,
      calendarName: (id) => calendarNames.get(id) ?? null,
      delegateName: (id) => delegates.get(id) ?? null,
      proposalTitle: (id) => titles.get(id) ?? null,
      proposalAuthor: (id) => authors.get(id) ?? null,
    };
  }, [entries, calendars.data, delegations.data, people, timeZone, locale]);
}
