import type { SignInFinish } from "../../data/session/desktopSignIn";
import { toast } from "../../design/toast";

const finishTitle = "Couldn't finish signing in";

const finishFailures: Record<Exclude<SignInFinish, "signed-in">, string> = {
  "not-started": "That sign-in was not started from this app. Try again.",
  expired: "The sign-in link expired. Try again from the app.",
};

/** Tells the user why a desktop sign-in did not finish; a finished one needs no word. */
export function showSignInFinish(outcome: SignInFinish): void {
  if (outcome === "signed-in") return;
  toast({ tone: "danger", title: finishTitle, description: finishFailures[outcome] });
}
