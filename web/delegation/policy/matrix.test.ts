import { describe, expect, it } from "vitest";
import { presetPolicy, type GrantPolicy } from "@pellory/contract";
import {
  accessChoices, applyChoice, buildGrantMatrix, choiceLabel, choiceOf, choicePolicy, commonChoice, conflictingRows,
  defaultRow, effectivePolicy, inheritsDefault, matrixChanges, matrixChoice, mergeMyChanges, parseChoice, resetRow,
  sameGrantSet, sameGrantVersion, setVisibility, updateRow, noAccessPolicy, type MatrixRow,
} from ".";
import { HOME, WORK, calendars, grant } from "./testGrants";

const keyword = (p: GrantPolicy): GrantPolicy => ({ ...p, hideKeywords: ["board"] });

describe("choices", () => {
  it("lists the choices in order with their words", () => {
    expect(accessChoices.map((c) => c.id)).toEqual(["viewer", "scheduler", "scheduler+propose", "assistant", "assistant+propose", "manager", "custom"]);
    expect(accessChoices[4]).toEqual({
      id: "assistant+propose", label: "Assistant, with approval",
      description: "Edits every event and sends invitations; deletes only their own; you approve each change",
    });
  });

  it.each([
    ["viewer", { preset: "viewer", mode: "direct" }, "Viewer"],
    ["scheduler+propose", { preset: "scheduler", mode: "propose" }, "Scheduler, with approval"],
    ["custom", null, "Custom"],
    ["manager+propose", null, "Custom"],
    ["nonsense", null, "Custom"],
  ])("%s parses and is labelled", (id, parsed, label) => {
    expect(parseChoice(id)).toEqual(parsed);
    expect(choiceLabel(id)).toBe(label);
  });

  it.each([
    ["manager in propose", { ...presetPolicy("manager"), mode: "propose" }, "custom"],
    ["viewer in propose", { ...presetPolicy("viewer"), mode: "propose" }, "custom"],
    ["scheduler in propose", presetPolicy("scheduler", "propose"), "scheduler+propose"],
    ["assistant", presetPolicy("assistant"), "assistant"],
    ["hiding private", { ...presetPolicy("viewer"), hidePrivate: true }, "custom"],
    ["a keyword", keyword(presetPolicy("viewer")), "custom"],
  ] as const)("choiceOf %s", (_name, policy, id) => {
    expect(choiceOf(policy as GrantPolicy)).toBe(id);
  });

  it("custom has no policy; common choices need agreement", () => {
    expect(() => choicePolicy("custom")).toThrow(new RangeError("custom has no policy"));
    expect(commonChoice([])).toBe("custom");
    expect(commonChoice([presetPolicy("manager"), presetPolicy("manager")])).toBe("manager");
    expect(commonChoice([presetPolicy("manager"), presetPolicy("viewer")])).toBe("custom");
  });
});

describe("the matrix", () => {
  it("has a row per calendar, the default row last, and ignores grants of other calendars", () => {
    const stray = grant("01900000-0000-7000-8000-0000000000ff");
    const m = buildGrantMatrix(calendars, [grant(null, presetPolicy("manager")), grant(WORK), stray]);
    expect(m.map((r) => [r.key, r.grant !== null, r.own !== null])).toEqual([[WORK, true, true], [HOME, false, false], ["default", true, true]]);
    expect(inheritsDefault(m[1]!)).toBe(true);
    expect(effectivePolicy(m, m[1]!)).toEqual(presetPolicy("manager"));
    expect(() => defaultRow(m.slice(0, 2))).toThrow("matrix without a default row");
    expect(effectivePolicy(buildGrantMatrix(calendars, []), buildGrantMatrix(calendars, [])[0]!)).toEqual(noAccessPolicy);
  });

  it("choice of inheriting rows follows the default; one keyword makes it custom", () => {
    const m = buildGrantMatrix(calendars, [grant(null, presetPolicy("assistant", "propose"))]);
    expect(matrixChoice(m)).toBe("assistant+propose");
    expect(matrixChoice(updateRow(m, WORK, keyword))).toBe("custom");
  });

  it("applying Viewer gives every row its own policy and lists the differing rows", () => {
    const same = grant(WORK, presetPolicy("viewer"));
    const other = grant(null, presetPolicy("manager"));
    const m = applyChoice(buildGrantMatrix(calendars, [same, other]), "viewer");
    expect(m.every((r) => r.own !== null && r.memory === null)).toBe(true);
    expect(matrixChanges(m).map((c) => [c.kind, c.row.key])).toEqual([["upsert", HOME], ["upsert", "default"]]);
  });

  it("remembers a lowered Scheduler row and restores it when raised", () => {
    const m = buildGrantMatrix(calendars, [grant(WORK, presetPolicy("scheduler")), grant(HOME, presetPolicy("viewer"))]);
    const setVis = (v: GrantPolicy["visibility"]) => (p: GrantPolicy, row: MatrixRow) => setVisibility(p, v, row.memory);
    const lowered = updateRow(updateRow(m, WORK, setVis("none")), HOME, setVis("free_busy"));
    expect(lowered[0]!.own).toMatchObject({ canCreate: false, canEditOwn: false });
    expect(lowered[0]!.memory).toMatchObject({ canCreate: true, canEditOwn: true, canDeleteOwn: true });
    expect(lowered[1]!.memory).toBeNull();
    const raised = updateRow(lowered, WORK, setVis("titles"));
    expect(raised[0]!.own).toMatchObject({ visibility: "titles", canCreate: true, canEditOwn: true, canDeleteOwn: true, canEditAll: false });
    expect(raised[0]!.memory).toBeNull();
    expect(m[0]!.own!.visibility).toBe("full");
  });

  it.each([
    ["with a stored grant gives a removal", true, [["remove", WORK]]],
    ["without a grant gives nothing", false, []],
  ])("resetting a row %s", (_name, stored, expected) => {
    const grants = [grant(null, presetPolicy("viewer")), ...(stored ? [grant(WORK, presetPolicy("manager"))] : [])];
    let m = buildGrantMatrix(calendars, grants);
    if (!stored) m = updateRow(m, WORK, () => presetPolicy("manager"));
    const reset = resetRow(resetRow(m, WORK), "default");
    expect(matrixChanges(reset).map((c) => [c.kind, c.row.key])).toEqual(expected);
    expect(reset.at(-1)!.own).not.toBeNull();
  });
});

describe("versions, conflicts and merge", () => {
  const work = grant(WORK, presetPolicy("viewer"), 3);
  const dflt = grant(null, presetPolicy("viewer"), 1);

  it.each([
    [null, null, true],
    [work, null, false],
    [work, { ...work }, true],
    [work, { ...work, version: 4 }, false],
    [work, { ...work, id: dflt.id }, false],
  ])("sameGrantVersion %#", (a, b, same) => {
    expect(sameGrantVersion(a, b)).toBe(same);
  });

  it("compares grant sets by id and version", () => {
    expect(sameGrantSet([work, dflt], [dflt, work])).toBe(true);
    expect(sameGrantSet([work, dflt], [dflt, { ...work, version: 4 }])).toBe(false);
    expect(sameGrantSet([work], [work, dflt])).toBe(false);
  });

  it("lists the rows both changed and merges the owner's rows onto the fresh grants", () => {
    const mine = updateRow(updateRow(buildGrantMatrix(calendars, [work, dflt]), WORK, () => presetPolicy("manager")), HOME, () => presetPolicy("scheduler"));
    const freshWork = { ...work, version: 4, visibility: "titles" as const };
    const freshDefault = { ...dflt, version: 2, canCreate: true, visibility: "titles" as const };
    const fresh = [freshWork, freshDefault];
    expect(conflictingRows(mine, fresh).map((r) => r.key)).toEqual([WORK]);
    const merged = mergeMyChanges(mine, calendars, fresh);
    expect(merged[0]).toMatchObject({ grant: freshWork, own: presetPolicy("manager") });
    expect(merged[1]!.own).toEqual(presetPolicy("scheduler"));
    expect(merged[2]!.own).toMatchObject({ canCreate: true, visibility: "titles" });
    expect(matrixChanges(merged).map((c) => [c.row.key, c.row.grant?.version ?? 0])).toEqual([[WORK, 4], [HOME, 0]]);
  });

  it("a row reset to inherit becomes a removal of the fresh grant", () => {
    const home = grant(HOME, presetPolicy("viewer"), 1);
    const mine = resetRow(buildGrantMatrix(calendars, [home, dflt]), HOME);
    const fresh = [{ ...home, version: 2 }, dflt];
    const merged = mergeMyChanges(mine, calendars, fresh);
    expect(matrixChanges(merged)).toEqual([{ kind: "remove", row: merged[1], grant: fresh[0] }]);
  });
});
