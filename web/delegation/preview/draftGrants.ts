// The editor's unsaved matrix as grants, so the preview can run the redaction rules on them.
import { detectPreset, type Grant } from "@pellory/contract";
import type { GrantMatrix } from "../policy";

const DRAFT_TIME = "2026-01-01T00:00:00.000Z";

export function draftGrants(matrix: GrantMatrix, ownerId: string, delegationId: string): Grant[] {
  const out: Grant[] = [];
  for (const row of matrix) {
    if (!row.own) continue;
    const stored = row.grant;
    out.push(({
      id: stored?.id ?? `00000000-0000-4000-8000-${String(out.length).padStart(12, "0")}`,
      tenantId: ownerId,
      delegationId,
      calendarId: row.calendarId,
      preset: detectPreset(row.own),
      ...row.own,
      hideKeywords: [...row.own.hideKeywords],
      hideCategories: [...row.own.hideCategories],
      version: stored?.version ?? 1,
      createdAt: stored?.createdAt ?? DRAFT_TIME,
      updatedAt: stored?.updatedAt ?? DRAFT_TIME,
    }) as Grant);
  }
  return out;
}
