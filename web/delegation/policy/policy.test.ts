import { describe, expect, it } from "vitest";
import { presetPolicy, type GrantPolicy } from "@pellory/contract";
import {
  cleanFilterTerms, deleteLevel, editLevel, hasAnyCapability, hasFilters, normalizePolicy, noAccessPolicy, policiesEqual,
  setDeleteLevel, setEditLevel, setVisibility, validatePolicy, memoryOf,
} from "./policy";

const full = (over: Partial<GrantPolicy> = {}): GrantPolicy => ({ ...presetPolicy("manager"), ...over });
const frozen = <T>(value: T): T => {
  const deep = (v: unknown) => { if (v && typeof v === "object") { Object.freeze(v); Object.values(v).forEach(deep); } };
  deep(value);
  return value;
};

describe("normalisation", () => {
  it("clears every capability below Titles and keeps filters and mode", () => {
    const p = frozen(full({ visibility: "free_busy", hidePrivate: true, hideKeywords: ["Board"], mode: "propose", requiresApprovalForInvites: true }));
    const n = normalizePolicy(p);
    expect(hasAnyCapability(n)).toBe(false);
    expect(n.requiresApprovalForInvites).toBe(false);
    expect([n.hidePrivate, n.hideKeywords, n.mode, n.visibility]).toEqual([true, ["Board"], "propose", "free_busy"]);
  });

  it.each([
    ["edit all without own", { canEditAll: true, canEditOwn: false }, { canEditAll: true, canEditOwn: true }],
    ["delete all without own", { canDeleteAll: true, canDeleteOwn: false }, { canDeleteAll: true, canDeleteOwn: true }],
    ["approval without invite", { canInvite: false, requiresApprovalForInvites: true }, { canInvite: false, requiresApprovalForInvites: false }],
  ])("%s", (_name, over, expected) => {
    const n = normalizePolicy({ ...noAccessPolicy, visibility: "titles", ...over });
    expect(n).toMatchObject(expected);
  });

  it("says what the un-normalised policy lacks", () => {
    expect(validatePolicy(full({ canEditOwn: false }))).toBe("Edit all needs edit own");
  });
});

describe("filter terms", () => {
  it.each([
    ["blanks and case", [" Board ", "board", "BOARD "], ["Board"]],
    ["width and case", ["ＢＯＡＲＤ", "board"], ["ＢＯＡＲＤ"]],
    ["spaces only", ["   ", "x"], ["x"]],
    ["long term", ["a".repeat(130)], ["a".repeat(100)]],
    ["sixty terms", Array.from({ length: 60 }, (_, i) => `t${i}`), Array.from({ length: 50 }, (_, i) => `t${i}`)],
  ])("%s", (_name, terms, expected) => {
    expect(cleanFilterTerms(frozen(terms))).toEqual(expected);
  });
});

describe("levels and visibility memory", () => {
  it.each([
    ["none", false, false],
    ["own", true, false],
    ["all", true, true],
  ] as const)("edit and delete level %s", (level, own, all) => {
    const base = frozen(full());
    const e = setEditLevel(base, level);
    const d = setDeleteLevel(base, level);
    expect([e.canEditOwn, e.canEditAll, editLevel(e)]).toEqual([own, all, level]);
    expect([d.canDeleteOwn, d.canDeleteAll, deleteLevel(d)]).toEqual([own, all, level]);
  });

  it("restores remembered capabilities only when raised from below Titles", () => {
    const memory = memoryOf(presetPolicy("scheduler"));
    const low = frozen({ ...noAccessPolicy, visibility: "free_busy" as const });
    expect(setVisibility(low, "titles", memory)).toMatchObject({ visibility: "titles", canCreate: true, canEditOwn: true, canDeleteOwn: true, canEditAll: false });
    expect(hasAnyCapability(setVisibility(low, "titles", null))).toBe(false);
    const viewer = frozen(presetPolicy("viewer"));
    expect(setVisibility(viewer, "titles", memory)).toEqual({ ...viewer, visibility: "titles" });
  });
});

describe("comparison and validation", () => {
  it.each([
    ["same", {}, true],
    ["mode", { mode: "propose" }, false],
    ["terms order", { hideKeywords: ["b", "a"] }, false],
    ["terms case", { hideKeywords: ["A", "b"] }, false],
  ] as const)("policiesEqual: %s", (_name, over, equal) => {
    const a = full({ hideKeywords: ["a", "b"] });
    expect(policiesEqual(a, { ...a, ...over } as GrantPolicy)).toBe(equal);
  });

  it.each([
    ["sound", full(), null],
    ["edit all", full({ canEditOwn: false }), "Edit all needs edit own"],
    ["delete all", full({ canDeleteOwn: false }), "Delete all needs delete own"],
    ["free / busy with create", { ...noAccessPolicy, visibility: "free_busy", canCreate: true }, "Changes need Titles or Full visibility"],
    ["none with invite", { ...noAccessPolicy, canInvite: true }, "Changes need Titles or Full visibility"],
    ["term too long", full({ hideKeywords: ["x".repeat(101)] }), "Too big: expected string to have <=100 characters"],
    ["unknown visibility", { ...full(), visibility: "secret" }, expect.stringContaining("Invalid option")],
  ])("validatePolicy: %s", (_name, policy, expected) => {
    expect(validatePolicy(policy as GrantPolicy)).toEqual(expected);
  });

  it("has filters when private events hide or a list holds a term", () => {
    expect([hasFilters(full()), hasFilters(full({ hidePrivate: true })), hasFilters(full({ hideCategories: ["x"] }))]).toEqual([false, true, true]);
  });
});
