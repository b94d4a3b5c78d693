import { describe, expect, it } from "vitest";
import { presetPolicy, type GrantPolicy } from "@pellory/contract";
import { createDisabledReason, disabledReason, noAccessPolicy, type CalendarFacts, type ReasonField } from ".";

const cal = (over: Partial<CalendarFacts> = {}): CalendarFacts => ({ name: "Work", providerName: "Google", writable: true, canInvite: true, ...over });
const manager = presetPolicy("manager");
const viewer = presetPolicy("viewer");
const busy: GrantPolicy = { ...noAccessPolicy, visibility: "free_busy" };

describe("disabled reasons", () => {
  it.each<[string, ReasonField, GrantPolicy, CalendarFacts | null, string | null]>([
    ["filters at none", "filters", noAccessPolicy, cal({ writable: false }), "Nothing is shared, so there is nothing to filter."],
    ["filters otherwise", "filters", busy, cal({ writable: false }), null],
    ["none", "edit", noAccessPolicy, cal(), "Nothing is shared: changes need Titles or Full visibility."],
    ["free / busy", "mode", busy, null, "Free / busy only: changes need Titles or Full visibility."],
    ["read-only create", "create", manager, cal({ writable: false }), "Work is read-only at Google, so nobody can change it here."],
    ["read-only invite", "invite", manager, cal({ writable: false, canInvite: false }), "Work is read-only at Google, so nobody can change it here."],
    ["read-only mode with capabilities", "mode", manager, cal({ writable: false }), null],
    ["no invitations", "invite", manager, cal({ canInvite: false }), "Google can't send invitations from Work."],
    ["mode without capabilities", "mode", viewer, cal(), "They can’t change anything here, so there is nothing to approve."],
    ["approval without invite", "inviteApproval", viewer, null, "Only matters when they can invite guests."],
    ["approval in propose", "inviteApproval", presetPolicy("assistant", "propose"), null, "Every change already needs your approval."],
    ["approval direct", "inviteApproval", manager, cal(), null],
    ["default row create", "create", manager, null, null],
  ])("%s", (_name, field, policy, calendar, text) => {
    expect(disabledReason(field, policy, calendar)).toBe(text);
  });

  it.each([
    ["hidden", noAccessPolicy, cal(), "Nothing is shared: changes need Titles or Full visibility."],
    ["read-only", manager, cal({ writable: false }), "Work is read-only at Google, so nobody can change it here."],
    ["writable", viewer, cal(), null],
    ["default row", manager, null, null],
  ] as const)("createDisabledReason %s", (_name, policy, calendar, text) => {
    expect(createDisabledReason(policy, calendar)).toBe(text);
  });
});
