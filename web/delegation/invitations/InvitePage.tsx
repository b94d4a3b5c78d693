import { useEffect, useState } from "react";
import { Link, useNavigate, useParams, useRouterState } from "@tanstack/react-router";
import type { Me } from "@pellory/contract";
import { todayIn, useAdoptBrowserZone, useUpdateProfile } from "../../calendar/time";
import { useAcceptInvitation, useDeclineInvitation } from "../../data/api/hooks";
import { useSession } from "../../data/session/useSession";
import { useSignOut } from "../../data/session/signOut";
import { displayNameFrom } from "../../design/format/names";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast";
import { Button, TextField } from "../../design/ui";
import { AppLogo, CenteredScreen, ConnectionErrorScreen, SplashScreen } from "../../design/ui/screens";
import { buttonClassName } from "../../design/ui/classes";
import { inviteErrorText } from "./errors";
import { forgetPendingInvite, keepPendingInvite, readInviteToken, takePendingInvite } from "./token";

// Buttons here and in the confirm dialogs are disabled, not pending, while their call runs: a pending
// button that unmounts leaves the live announcer a picture with no name behind.
// The sign-in link names the page only: the token waits in session storage, never in an address
// that sign-in would carry around or store.
const signInSearch = { redirect: "/invite" };

/** The token of this visit: from the address (kept for the sign-in), else the one waiting from before it. */
function useInviteToken(): [string, () => void] {
  const params = useParams({ strict: false }) as { token?: string };
  const hash = useRouterState({ select: (s) => s.location.hash });
  const fromAddress = readInviteToken(params.token, hash.startsWith("#") ? hash : `#${hash}`);
  const [token, setToken] = useState(() => fromAddress || takePendingInvite());
  useEffect(() => {
    if (fromAddress) {
      keepPendingInvite(fromAddress);
      setToken(fromAddress);
    }
  }, [fromAddress]);
  return [token, () => { forgetPendingInvite(); setToken(""); }];
}

function Declined() {
  return (
    <>
      <h1 className="text-lg font-semibold">Invitation declined</h1>
      <p className="text-sm text-fg-muted">We let them know. Nothing was shared with you.</p>
      <Link to="/" className={buttonClassName("primary", "md")}>Go to Pellory</Link>
    </>
  );
}

function SignedOut({ token, busy, onDecline }: { token: string; busy: boolean; onDecline: () => void }) {
  return (
    <>
      <Link to="/signin" search={signInSearch} className={buttonClassName("primary", "md")}>Sign in or create an account to accept</Link>
      <p className="text-sm text-fg-muted">Use the e-mail address the invitation was sent to.</p>
      {token ? <Button variant="ghost" onPress={onDecline} isDisabled={busy}>Decline invitation</Button> : null}
    </>
  );
}

function SignedIn({ me, token, accepting, declining, onAccept, onDecline }: {
  me: Me; token: string; accepting: boolean; declining: boolean; onAccept: (name: string | null) => void; onDecline: () => void;
}) {
  const signOut = useSignOut();
  const navigate = useNavigate();
  const needsName = (me.user.name ?? "").trim() === "";
  const [name, setName] = useState(() => displayNameFrom(me.user.email));
  useAdoptBrowserZone(me.user);
  return (
    <>
      <p className="text-sm">{`Signed in as ${me.user.email}`}</p>
      {token && needsName ? (
        <TextField
          label="Your name"
          isRequired
          maxLength={200}
          value={name}
          onChange={setName}
          description="The person who invited you sees this name on the changes you make."
          className="w-full text-left"
        />
      ) : null}
      {token ? (
        <div className="flex flex-wrap justify-center gap-2">
          <Button variant="primary" isDisabled={accepting || declining || (needsName && name.trim() === "")} onPress={() => onAccept(needsName ? name.trim() : null)}>
            Accept invitation
          </Button>
          <Button isDisabled={declining || accepting} onPress={onDecline}>Decline</Button>
        </div>
      ) : null}
      <Button
        variant="link"
        onPress={async () => {
          // The service ends the session first; only then does sign-in start again.
          await signOut();
          void navigate({ to: "/signin", search: signInSearch });
        }}
      >
        Not you? Sign in with another account
      </Button>
    </>
  );
}

/** The invitation page of "/invite" and "/invite/$token". */
export function InvitePage() {
  const session = useSession();
  const [token, forget] = useInviteToken();
  const navigate = useNavigate();
  const accept = useAcceptInvitation();
  const decline = useDeclineInvitation();
  const saveName = useUpdateProfile();
  const [acceptError, setAcceptError] = useState<string | null>(null);
  const [declineError, setDeclineError] = useState<string | null>(null);
  const [nameError, setNameError] = useState<string | null>(null);
  const [declined, setDeclined] = useState(false);
  const [accepting, setAccepting] = useState(false);

  if (session.status === "loading") return <SplashScreen label="Opening your invitation…" />;
  if (session.status === "error") return <ConnectionErrorScreen error={session.error} onRetry={session.retry} />;

  const failed = (error: unknown, set: (text: string) => void) => {
    set(inviteErrorText(error));
  };

  const onAccept = async (name: string | null) => {
    if (session.status !== "signedIn") return;
    setAcceptError(null);
    setNameError(null);
    setAccepting(true);
    try {
      if (name !== null) {
        try {
          await saveName.mutateAsync({ name });
        } catch (e) {
          setNameError(errorMessage(e));
          return;
        }
      }
      const delegation = await accept.mutateAsync({ token });
      forget();
      toast({ title: "Invitation accepted", description: "Their calendars are now in your switcher.", tone: "success" });
      void navigate({ to: "/w/$date", params: { date: todayIn(session.me.user.timeZone) }, search: { p: delegation.tenantId } });
    } catch (e) {
      failed(e, setAcceptError);
    } finally {
      setAccepting(false);
    }
  };

  const onDecline = async () => {
    setDeclineError(null);
    try {
      await decline.mutateAsync({ token });
      forget();
      setDeclined(true);
    } catch (e) {
      failed(e, setDeclineError);
    }
  };

  const error = acceptError ?? declineError ?? nameError;
  return (
    <CenteredScreen>
      <AppLogo />
      {declined ? <Declined /> : (
        <>
          <h1 className="text-lg font-semibold">You're invited to Pellory</h1>
          <p className="text-sm text-fg-muted">Someone wants you to help manage their calendars. They choose exactly what you can see and change, and every change you make is recorded for them.</p>
          {error ? <p role="alert" className="w-full rounded-card border border-danger bg-danger-bg p-3 text-sm text-danger">{error}</p> : null}
          {!token ? <p className="text-sm">This page has no invitation in it. Open the link in the invitation e-mail again.</p> : null}
          {session.status === "signedOut" ? (
            <SignedOut token={token} busy={decline.isPending} onDecline={() => void onDecline()} />
          ) : (
            <SignedIn me={session.me} token={token} accepting={accepting} declining={decline.isPending} onAccept={(n) => void onAccept(n)} onDecline={() => void onDecline()} />
          )}
        </>
      )}
    </CenteredScreen>
  );
}
