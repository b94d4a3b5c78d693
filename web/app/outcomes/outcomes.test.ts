import { beforeEach, describe, expect, it } from "vitest";
import { toastQueue } from "../../design/toast";
import { showSignInFinish } from "./signIn";

describe("the outcome of finishing a desktop sign-in", () => {
  beforeEach(() => toastQueue.clear());

  it.each([
    ["not-started", "That sign-in was not started from this app. Try again."],
    ["expired", "The sign-in link expired. Try again from the app."],
  ] as const)("%s shows a danger toast", (outcome, description) => {
    showSignInFinish(outcome);
    expect(toastQueue.visibleToasts.map((t) => [t.content.tone, t.content.title, t.content.description])).toEqual([
      ["danger", "Couldn't finish signing in", description],
    ]);
  });

  it("a finished sign-in shows nothing", () => {
    showSignInFinish("signed-in");
    expect(toastQueue.visibleToasts).toEqual([]);
  });
});
