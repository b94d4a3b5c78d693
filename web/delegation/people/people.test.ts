import { describe, expect, it } from "vitest";
import { personHue, presetPolicy, type DelegationView, type Me } from "@pellory/contract";
import { nearestPaletteHue } from "../../design/tokens/colour";
import { HOME, OWNER, WORK, grant } from "../policy/testGrants";
import { buildPeopleDirectory } from "./directory";
import { accessSummary, accessSummaryText, delegateColors, delegateName, firstName, isCurrentDelegation, personColors, suspensionBadge } from "./people";

const DELEGATE = "01900000-0000-7000-8000-0000000000b2";
function view(over: { delegation?: Record<string, unknown>; delegate?: Record<string, unknown> | null; grants?: DelegationView["grants"]; suspension?: DelegationView["suspension"] } = {}): DelegationView {
  return ({
    delegation: {
      id: "01900000-0000-7000-8000-0000000000d1", tenantId: OWNER, delegateUserId: DELEGATE, invitedEmail: "jo.lee@example.com",
      status: "active", label: "Assistant", expiresAt: null, invitedAt: "2026-02-01T10:00:00.000Z", acceptedAt: "2026-02-02T10:00:00.000Z",
      suspendedAt: null, revokedAt: null, createdAt: "2026-02-01T10:00:00.000Z", updatedAt: "2026-02-02T10:00:00.000Z", ...over.delegation,
    },
    owner: { userId: OWNER, displayName: "Alex Morgan", email: "alex@example.com", hue: 10 },
    delegate: over.delegate === undefined ? { userId: DELEGATE, displayName: "  Jordan Lee ", email: "jo.lee@example.com", hue: 250 } : over.delegate,
    grants: over.grants ?? [],
    suspension: over.suspension ?? null,
  }) as DelegationView;
}

describe("people functions", () => {
  it.each([
    ["the delegate's display name", view(), "Jordan Lee"],
    ["the label while nobody accepted", view({ delegation: { delegateUserId: null, status: "invited" }, delegate: null }), "Assistant"],
    ["the address without a label", view({ delegation: { delegateUserId: null, label: "  " }, delegate: null }), "jo.lee@example.com"],
    ["the label when the name is blank", view({ delegate: { userId: DELEGATE, displayName: " ", email: "jo.lee@example.com", hue: 3 } }), "Assistant"],
  ])("names by %s", (_name, v, expected) => {
    expect(delegateName(v)).toBe(expected);
  });

  it.each([
    ["Jordan Lee", "Jordan"],
    ["  jo.lee@example.com ", "jo.lee"],
    ["Madonna", "Madonna"],
  ])("first name of %s", (name, first) => {
    expect(firstName(name)).toBe(first);
  });

  it.each([
    [0, "rose"], [15, "rose"], [16, "red"], [200, "cyan"], [359, "rose"], [320, "violet"],
  ] as const)("hue angle %i is %s, ties to the earlier name", (angle, hue) => {
    expect(personColors({ hue: angle })).toBe(hue);
  });

  it("colours an invited delegate by the address", () => {
    const invited = view({ delegation: { delegateUserId: null }, delegate: null });
    expect(delegateColors(invited)).toBe(nearestPaletteHue(personHue({ email: "jo.lee@example.com" })));
    expect(delegateColors(view())).toBe("blue");
  });

  it.each([
    ["no grants", [], undefined, "No access"],
    ["one preset everywhere", [grant(WORK, presetPolicy("manager")), grant(null, presetPolicy("manager"))], undefined, "Manager"],
    ["mixed", [grant(WORK, presetPolicy("manager")), grant(null, presetPolicy("viewer"))], undefined, "Custom"],
    ["only the shown calendars", [grant(WORK, presetPolicy("scheduler", "propose")), grant(HOME, presetPolicy("viewer"))], [WORK], "Scheduler, with approval"],
  ])("summary: %s", (_name, grants, ids, text) => {
    expect(accessSummary(view({ grants }), ids)).toBe(text);
  });

  it("summarises policies, keeps current delegations and badges suspensions", () => {
    expect(accessSummaryText([presetPolicy("viewer")])).toBe("Viewer");
    expect(isCurrentDelegation(view({ delegation: { status: "revoked" } }))).toBe(false);
    expect(isCurrentDelegation(view({ delegation: { status: "suspended" } }))).toBe(true);
    expect(suspensionBadge(view())).toBeNull();
    expect(suspensionBadge(view({ delegation: { status: "suspended" }, suspension: { reason: "owner" } }))).toBe("Suspended");
    expect(suspensionBadge(view({ delegation: { status: "suspended" }, suspension: { reason: "account_deletion" } }))).toBe("Suspended: deleting account");
  });
});

describe("people directory", () => {
  const me: Me = {
    user: { id: OWNER } as Me["user"],
    principals: [
      { userId: OWNER, kind: "self", displayName: "Alex Morgan", email: "alex@example.com", hue: 10, delegationId: null },
      { userId: DELEGATE, kind: "delegate", displayName: "Jordan as owner", email: "jo.lee@example.com", hue: 120, delegationId: "01900000-0000-7000-8000-0000000000d9" },
    ] as Me["principals"],
  };
  it("takes the first entry per person and misses give null", () => {
    const lookup = buildPeopleDirectory(me, { asOwner: [view()], asDelegate: [] });
    expect(lookup(OWNER)).toEqual({ userId: OWNER, name: "You", hue: "rose", isMe: true });
    expect(lookup(DELEGATE)).toMatchObject({ name: "Jordan as owner", hue: "lime" });
    expect(lookup("01900000-0000-7000-8000-000000000fff")).toBeNull();
    expect(lookup(null)).toBeNull();
    const withoutMe = buildPeopleDirectory(undefined, { asOwner: [view()], asDelegate: [] });
    expect(withoutMe(DELEGATE)).toMatchObject({ name: "Jordan Lee", hue: "blue", isMe: false });
  });
});
