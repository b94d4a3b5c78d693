// The grant matrix: one row per calendar the owner owns plus the default row for calendars
// connected later, compared with the stored grants and merged onto fresher ones.
import type { Grant, GrantPolicy } from "@pellory/contract";
import { choicePolicy, commonChoice, type ChoiceId } from "./choices";
import { allowsChanges, hasAnyCapability, memoryOf, normalizePolicy, noAccessPolicy, policiesEqual, policyOf, type CapabilityMemory } from "./policy";

export const DEFAULT_KEY = "default";

export interface MatrixRow {
  key: string;
  calendarId: string | null;
  grant: Grant | null;
  own: GrantPolicy | null;
  memory: CapabilityMemory | null;
}
export type GrantMatrix = readonly MatrixRow[];

export type MatrixChange =
  | { kind: "upsert"; row: MatrixRow; policy: GrantPolicy }
  | { kind: "remove"; row: MatrixRow; grant: Grant };

export function grantsByKey(grants: readonly Grant[]): Map<string, Grant> {
  return new Map(grants.map((g) => [g.calendarId ?? DEFAULT_KEY, g]));
}

function rowFor(key: string, calendarId: string | null, grant: Grant | null): MatrixRow {
  return { key, calendarId, grant, own: grant ? policyOf(grant) : null, memory: null };
}

export function buildGrantMatrix(calendars: readonly { id: string }[], grants: readonly Grant[]): GrantMatrix {
  const byKey = grantsByKey(grants);
  return [
    ...calendars.map((c) => rowFor(c.id, c.id, byKey.get(c.id) ?? null)),
    rowFor(DEFAULT_KEY, null, byKey.get(DEFAULT_KEY) ?? null),
  ];
}

export function defaultRow(matrix: GrantMatrix): MatrixRow {
  const row = matrix.find((r) => r.calendarId === null);
  if (!row) throw new Error("matrix without a default row");
  return row;
}

export function inheritsDefault(row: MatrixRow): boolean {
  return row.calendarId !== null && row.own === null;
}

export function effectivePolicy(matrix: GrantMatrix, row: MatrixRow): GrantPolicy {
  if (row.own) return row.own;
  if (row.calendarId === null) return noAccessPolicy;
  return defaultRow(matrix).own ?? noAccessPolicy;
}

export function updateRow(
  matrix: GrantMatrix,
  key: string,
  edit: (policy: GrantPolicy, row: MatrixRow) => GrantPolicy,
): GrantMatrix {
  return matrix.map((row) => {
    if (row.key !== key) return row;
    const before = effectivePolicy(matrix, row);
    const after = normalizePolicy(edit(before, row));
    const lowered = allowsChanges(before.visibility) && !allowsChanges(after.visibility);
    const raised = !allowsChanges(before.visibility) && allowsChanges(after.visibility);
    const memory = lowered && hasAnyCapability(before) ? memoryOf(before) : raised ? null : row.memory;
    return { ...row, own: after, memory };
  });
}

export function resetRow(matrix: GrantMatrix, key: string): GrantMatrix {
  return matrix.map((row) => (row.key === key && row.calendarId !== null ? { ...row, own: null, memory: null } : row));
}

export function applyChoice(matrix: GrantMatrix, id: ChoiceId): GrantMatrix {
  return matrix.map((row) => ({ ...row, own: { ...choicePolicy(id), hideKeywords: [], hideCategories: [] }, memory: null }));
}

export function matrixChoice(matrix: GrantMatrix): ChoiceId {
  const policies = matrix
    .filter((row) => row.calendarId !== null || row.own !== null)
    .map((row) => effectivePolicy(matrix, row));
  return commonChoice(policies);
}

export function matrixChanges(matrix: GrantMatrix): MatrixChange[] {
  const changes: MatrixChange[] = [];
  for (const row of matrix) {
    if (row.own === null) {
      if (row.grant) changes.push({ kind: "remove", row, grant: row.grant });
    } else if (!row.grant || !policiesEqual(row.own, policyOf(row.grant))) {
      changes.push({ kind: "upsert", row, policy: row.own });
    }
  }
  return changes;
}

export function sameGrantVersion(a: Grant | null, b: Grant | null): boolean {
  if (a === null || b === null) return a === b;
  return a.id === b.id && a.version === b.version;
}

export function sameGrantSet(a: readonly Grant[], b: readonly Grant[]): boolean {
  return a.length === b.length && b.every((g) => a.some((h) => h.id === g.id && h.version === g.version));
}

/** The rows the owner changed whose stored grant changed meanwhile. */
export function conflictingRows(matrix: GrantMatrix, fresh: readonly Grant[]): MatrixRow[] {
  const byKey = grantsByKey(fresh);
  return matrixChanges(matrix)
    .map((c) => c.row)
    .filter((row) => !sameGrantVersion(row.grant, byKey.get(row.key) ?? null));
}

/** The owner's changed rows on top of the fresh grants; the rest shows the fresh state. */
export function mergeMyChanges(matrix: GrantMatrix, calendars: readonly { id: string }[], fresh: readonly Grant[]): GrantMatrix {
  const mine = new Map(matrixChanges(matrix).map((c) => [c.row.key, c.row]));
  return buildGrantMatrix(calendars, fresh).map((row) => {
    const changed = mine.get(row.key);
    return changed ? { ...row, own: changed.own, memory: changed.memory } : row;
  });
}
