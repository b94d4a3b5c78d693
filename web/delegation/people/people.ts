// Names, person hues and one-line access summaries of the people in a delegation.
import { personHue, type DelegationView, type GrantPolicy } from "@pellory/contract";
import { nearestPaletteHue } from "../../design/tokens/colour";
import type { PaletteHue } from "../../design/tokens/palette";
import { buildGrantMatrix, choiceLabel, commonChoice, matrixChoice, policyOf } from "../policy";

function present(text: string | null | undefined): string | null {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
}

export function personColors(principal: { hue: number }): PaletteHue {
  return nearestPaletteHue(principal.hue);
}

export function delegateColors(view: DelegationView): PaletteHue {
  if (view.delegate) return nearestPaletteHue(view.delegate.hue);
  const { delegateUserId, invitedEmail } = view.delegation;
  return nearestPaletteHue(personHue({ userId: delegateUserId, email: invitedEmail }));
}

export function delegateName(view: DelegationView): string {
  const { delegation, delegate } = view;
  const own = delegation.delegateUserId ? present(delegate?.displayName) : null;
  return own ?? present(delegation.label) ?? present(delegation.invitedEmail) ?? delegation.invitedEmail;
}

/** The local part of an e-mail address, else the first word. */
export function firstName(name: string): string {
  const trimmed = name.trim();
  const at = trimmed.indexOf("@");
  if (at >= 0) return trimmed.slice(0, at);
  return trimmed.split(/\s+/)[0] ?? "";
}

export function isCurrentDelegation(view: DelegationView): boolean {
  return view.delegation.status !== "revoked";
}

export function accessSummaryText(policies: readonly GrantPolicy[]): string {
  return choiceLabel(commonChoice(policies));
}

export function accessSummary(view: DelegationView, calendarIds?: readonly string[]): string {
  if (view.grants.length === 0) return "No access";
  if (calendarIds) return choiceLabel(matrixChoice(buildGrantMatrix(calendarIds.map((id) => ({ id })), view.grants)));
  return accessSummaryText(view.grants.map(policyOf));
}

export function suspensionBadge(view: DelegationView): string | null {
  if (view.delegation.status !== "suspended") return null;
  return view.suspension?.reason === "account_deletion" ? "Suspended: deleting account" : "Suspended";
}
