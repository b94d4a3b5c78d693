import { useState } from "react";
import { LogIn } from "lucide-react";
import { beginDesktopSignIn } from "../../../data/session/desktopSignIn";
import { useConfig } from "../../../data/services/context";
import { Button } from "../../../design/ui/Button";
import { toast } from "../../../design/toast/toast";
import type { SignInNoticeState } from "./useConnectionReturn";

export interface SignInAgainNoticeProps {
  notice: SignInNoticeState;
  onClose: () => void;
}

export function SignInAgainNotice({ notice, onClose }: SignInAgainNoticeProps) {
  const config = useConfig();
  const [busy, setBusy] = useState(false);
  const { name, returnTo } = notice;
  const signIn = async () => {
    setBusy(true);
    try {
      await beginDesktopSignIn(config.apiBaseUrl, returnTo);
    } catch (error) {
      const message = error instanceof Error && error.message.trim() !== "" ? error.message : "Try again.";
      toast({ title: "Couldn't sign in", description: message, tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div role="alert" aria-labelledby="signin-again-heading" className="rounded-sheet border border-border bg-warn-bg p-4">
      <h3 id="signin-again-heading" className="text-md font-semibold">{`Sign in again to connect ${name}`}</h3>
      <p className="mt-1 text-sm">{`${name} wasn't connected: the sign-in window wasn't signed in to Pellory any more. Sign in, then connect ${name} again.`}</p>
      <div className="mt-3 flex gap-2">
        <Button size="sm" variant="primary" icon={LogIn} isPending={busy} onPress={() => void signIn()}>
          Sign in
        </Button>
        <Button size="sm" variant="ghost" onPress={onClose}>
          Not now
        </Button>
      </div>
    </div>
  );
}
