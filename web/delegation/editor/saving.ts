// The words and the calls of saving a delegation's access.
import type { CalendarId, GrantRemoval, GrantUpsert } from "@pellory/contract";
import { matrixChanges, validatePolicy, type GrantMatrix, type MatrixRow } from "../policy";

export interface GrantSave {
  upserts: GrantUpsert[];
  removals: GrantRemoval[];
}

/** Every upsert names the version it replaces (0 for a new row); every removal the removed version. */
export function grantSaveOf(matrix: GrantMatrix): GrantSave {
  const upserts: GrantUpsert[] = [];
  const removals: GrantRemoval[] = [];
  for (const change of matrixChanges(matrix)) {
    if (change.kind === "upsert") {
      upserts.push({ calendarId: change.row.calendarId as CalendarId | null, policy: change.policy, expectedVersion: change.row.grant?.version ?? 0 });
    } else {
      removals.push({ grantId: change.grant.id, expectedVersion: change.grant.version });
    }
  }
  return { upserts, removals };
}

/** "<row label>: <error>" for the first upsert the service would refuse. */
export function saveError(matrix: GrantMatrix, labelOf: (row: MatrixRow) => string): string | null {
  for (const change of matrixChanges(matrix)) {
    if (change.kind !== "upsert") continue;
    const error = validatePolicy(change.policy);
    if (error) return `${labelOf(change.row)}: ${error}`;
  }
  return null;
}

export function listText(labels: readonly string[]): string {
  if (labels.length <= 1) return labels[0] ?? "";
  return `${labels.slice(0, -1).join(", ")} and ${labels.at(-1)}`;
}

export function conflictText(first: string, refused: boolean, bothChanged: readonly string[]): string {
  return (
    `${first}'s access changed while you were editing (in another window or on another device)` +
    (refused ? ", so your changes weren’t saved" : "") +
    "." +
    (bothChanged.length > 0 ? ` You both changed ${listText(bothChanged)}.` : "") +
    " Reload to see theirs, or merge to keep your changes on top of theirs and review them before saving."
  );
}

export function savedDescription(count: number, first: string, told: boolean): string {
  return `${count} ${count === 1 ? "change" : "changes"} recorded in your activity log.${told ? ` ${first} has been told.` : ""}`;
}

export const endDateNotSaved = " The permissions were saved; the end date was not.";
