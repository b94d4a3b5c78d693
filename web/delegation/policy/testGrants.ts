// Small grant fixtures for the delegation tests.
import { detectPreset, presetPolicy, type Grant, type GrantPolicy } from "@pellory/contract";

export const OWNER = "01900000-0000-7000-8000-00000000000a";
export const DELEGATION = "01900000-0000-7000-8000-0000000000d1";
export const calendars = [{ id: "01900000-0000-7000-8000-0000000000c1" }, { id: "01900000-0000-7000-8000-0000000000c2" }];
export const [WORK, HOME] = calendars.map((c) => c.id) as [string, string];

let n = 0;
export function grant(calendarId: string | null, policy: GrantPolicy = presetPolicy("viewer"), version = 1, id?: string): Grant {
  n += 1;
  return ({
    id: id ?? `01900000-0000-7000-8000-${String(0xe00 + n).padStart(12, "0")}`,
    tenantId: OWNER,
    delegationId: DELEGATION,
    calendarId,
    preset: detectPreset(policy),
    ...policy,
    hideKeywords: [...policy.hideKeywords],
    hideCategories: [...policy.hideCategories],
    version,
    createdAt: "2026-03-01T10:00:00.000Z",
    updatedAt: "2026-03-01T10:00:00.000Z",
  }) as Grant;
}
