// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { continueOnboardingKey, saveContinueOnboarding } from "../../onboarding/continueRecord";
import { takeReturnRecord } from "./useConnectionReturn";

afterEach(() => sessionStorage.clear());

describe("takeReturnRecord", () => {
  it.each([
    // inApp, success, confirmedByShell, taken
    [true, true, true, true],
    [true, true, false, false],
    [true, false, false, true],
    [false, true, false, true],
    [false, false, false, true],
  ])("in the shell %s, success %s, confirmed %s: record taken %s", (inApp, success, confirmed, taken) => {
    saveContinueOnboarding({ provider: "google", knownConnectionIds: ["c1"] });
    const record = takeReturnRecord(inApp, success, confirmed);
    expect(record !== null).toBe(taken);
    if (record) expect(record).toEqual({ provider: "google", knownConnectionIds: ["c1"] });
    expect(sessionStorage.getItem(continueOnboardingKey) === null).toBe(taken);
  });

  it("leaves a forged return's record for the real return after it", () => {
    saveContinueOnboarding({ provider: "zoho" });
    expect(takeReturnRecord(true, true, false)).toBeNull();
    expect(takeReturnRecord(true, true, true)).toEqual({ provider: "zoho", knownConnectionIds: null });
    expect(takeReturnRecord(true, true, true)).toBeNull();
  });
});
