import { useEffect, useRef, useState, type FormEvent } from "react";
import { ExternalLink as ExternalLinkIcon, KeyRound, LogIn, Mail, MailCheck } from "lucide-react";
import { Form } from "react-aria-components";
import { useQueryClient } from "@tanstack/react-query";
import { useSearch } from "@tanstack/react-router";
import { useTRPC } from "../../data/api";
import { sessionStateOf, useMe } from "../../data/session";
import { AppLogo, CenteredScreen, SplashScreen } from "../../design/ui/screens";
import { safeInAppPath } from "../../design/format/paths";
import { isShell } from "../../host";
import { ReplaceAddress } from "../../data/navigation";
import type { SignInSearch } from "./search";
import { useAppServices } from "../../data/services/context";
import { Button, TextField } from "../../design/ui";
import { ExternalLink } from "./ExternalLink";
import { savePendingRedirect } from "./pendingRedirect";
import { ProviderButton, socialProviders, type SocialProvider } from "./ProviderButton";
import { privacyUrl, termsUrl } from "./siteLinks";
import { answeredErrorText, callbackUrlFor, deletedNotice, signInErrorText, thrownErrorText } from "./texts";

type Pending = null | "desktop" | SocialProvider | "email" | "code" | "passkey";
type Answer = { error?: { message?: unknown } | null; data?: unknown } | void;

function browserLocale(): string {
  return (typeof navigator !== "undefined" && navigator.language) || "en-US";
}

export function SignInPage() {
  const search = useSearch({ strict: false }) as SignInSearch;
  const me = useMe();
  const session = sessionStateOf(me);
  const returnPath = safeInAppPath(search.redirect, "/");
  // A session restored from the saved cache may have ended at the service: only an answer
  // fetched on this visit sends the user on.
  const { refetch } = me;
  const [checked, setChecked] = useState(false);
  useEffect(() => {
    let live = true;
    void refetch().finally(() => {
      if (live) setChecked(true);
    });
    return () => {
      live = false;
    };
  }, [refetch]);
  if (session.status === "signedIn" && checked) return (
      <ReplaceAddress to={returnPath}>
        <SplashScreen />
      </ReplaceAddress>
    );
  return <SignInScreen search={search} returnPath={returnPath} />;
}

function SignInScreen({ search, returnPath }: { search: SignInSearch; returnPath: string }) {
  const { config } = useAppServices();
  const [error, setError] = useState<string | null>(() => (search.error !== undefined ? signInErrorText(search.error) : null));
  const [pending, setPending] = useState<Pending>(null);
  const inShell = isShell() && config.backend === "api";

  /** Runs one sign-in action: pending while it runs, its failure as the page's error. */
  const run = async (action: Exclude<Pending, null>, body: () => Promise<Answer>): Promise<Answer> => {
    setPending(action);
    setError(null);
    try {
      const answer = await body();
      if (answer && answer.error) setError(answeredErrorText(answer.error));
      return answer;
    } catch (thrown) {
      setError(thrownErrorText(thrown));
      return undefined;
    } finally {
      setPending(null);
    }
  };

  return (
    <CenteredScreen>
      <div className="flex w-full flex-col items-center gap-4">
        <img src="/favicon.svg" width={48} height={48} alt="" />
        <h1 className="text-2xl font-semibold">Sign in to Pellory</h1>
        <p className="text-fg-muted">One calendar across Google, Microsoft and Zoho, with delegate access you control.</p>
        {search.deleted === "1" ? (
          <p role="status" className="rounded-card bg-info-bg p-3 text-left text-sm text-info">
            {deletedNotice(search.until, browserLocale())}
          </p>
        ) : null}
        {error !== null ? (
          <p role="alert" className="w-full rounded-card border border-danger-border bg-danger-bg p-3 text-left text-sm text-danger">
            {error}
          </p>
        ) : null}
        {inShell ? (
          <ShellBlock returnPath={returnPath} run={run} />
        ) : (
          <BrowserBlock returnPath={returnPath} pending={pending} run={run} clearError={() => setError(null)} />
        )}
        <p className="text-xs text-fg-subtle">
          By continuing you agree to the <ExternalLink href={termsUrl}>Terms</ExternalLink> and{" "}
          <ExternalLink href={privacyUrl}>Privacy Policy</ExternalLink>.
        </p>
      </div>
    </CenteredScreen>
  );
}

type Run = (action: Exclude<Pending, null>, body: () => Promise<Answer>) => Promise<Answer>;

function ShellBlock({ returnPath, run }: { returnPath: string; run: Run }) {
  const { config } = useAppServices();
  // The button shows no pending state, so a second press while the first is still starting
  // is ignored here rather than opening a second browser sign-in.
  const starting = useRef(false);
  const start = async () => {
    if (starting.current) return;
    starting.current = true;
    try {
      await run("desktop", async () => {
        const { beginDesktopSignIn } = await import("../../data/session/desktopSignIn");
        await beginDesktopSignIn(config.apiBaseUrl, returnPath);
      });
    } finally {
      starting.current = false;
    }
  };
  return (
    <div className="flex w-full flex-col gap-2">
      <Button variant="primary" size="lg" icon={ExternalLinkIcon} onPress={() => void start()}>
        Sign in with your browser
      </Button>
      <p className="text-xs text-fg-muted">
        Google, Microsoft, Apple, e-mail links and passkeys all work there; the app picks up the session when you are done.
      </p>
    </div>
  );
}

function BrowserBlock({ returnPath, pending, run, clearError }: { returnPath: string; pending: Pending; run: Run; clearError: () => void }) {
  const { authClient } = useAppServices();
  const queryClient = useQueryClient();
  const trpc = useTRPC();
  const [email, setEmail] = useState("");
  const [sentTo, setSentTo] = useState<string | null>(null);
  const [codeFor, setCodeFor] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const origin = window.location.origin;
  const callbackURL = callbackUrlFor(origin, returnPath);
  const busy = pending !== null;
  const refreshSession = () => queryClient.invalidateQueries({ queryKey: trpc.auth.me.queryKey() });
  const rememberReturn = () => {
    if (returnPath.includes("#")) savePendingRedirect(returnPath, Date.now());
  };

  const social = (provider: SocialProvider) =>
    void run(provider, async () => {
      rememberReturn();
      const auth = await authClient();
      return auth.signIn.social({ provider, callbackURL, errorCallbackURL: `${origin}/signin` });
    });

  const sendLink = (event: FormEvent) => {
    event.preventDefault();
    const address = email.trim();
    if (address === "") return;
    void run("email", async () => {
      rememberReturn();
      const auth = await authClient();
      const answer = await auth.signIn.magicLink({ email: address, callbackURL });
      if (!answer.error) {
        if ((answer.data as { next?: unknown } | null)?.next === "code") setCodeFor(address);
        else setSentTo(address);
      }
      return answer;
    });
  };

  const submitCode = (event: FormEvent) => {
    event.preventDefault();
    if (codeFor === null || code.trim() === "") return;
    void run("code", async () => {
      const auth = await authClient();
      const answer = await auth.$fetch("/sign-in/review-code", { method: "POST", body: { email: codeFor, code } });
      if (!answer.error) await refreshSession();
      return answer;
    });
  };

  const passkey = () =>
    void run("passkey", async () => {
      const auth = await authClient();
      const answer = await auth.signIn.passkey();
      // The passkey route sets the session cookie; the page learns of it by asking again.
      if (!answer?.error) await refreshSession();
      return answer;
    });

  if (codeFor !== null) {
    return (
      <Form onSubmit={submitCode} aria-labelledby="code-heading" className="flex w-full flex-col gap-3 text-left">
        <h2 id="code-heading" className="text-lg font-semibold">
          Enter your sign-in code
        </h2>
        <p className="text-sm text-fg-muted">
          Enter the code you were given for <strong>{codeFor}</strong>.
        </p>
        <TextField label="Sign-in code" value={code} onChange={setCode} isRequired autoFocus autoComplete="off" spellCheck="false" />
        <Button type="submit" variant="primary" icon={LogIn} isDisabled={code.trim() === ""} isPending={pending === "code"}>
          Sign in
        </Button>
        <Button
          variant="ghost"
          size="sm"
          onPress={() => {
            setCodeFor(null);
            setCode("");
            clearError();
          }}
        >
          Use a different e-mail
        </Button>
      </Form>
    );
  }

  if (sentTo !== null) {
    return (
      <div role="status" className="flex w-full flex-col items-center gap-2 rounded-card border border-border p-4">
        <MailCheck size={24} aria-hidden className="text-success" />
        <h2 className="text-lg font-semibold">Check your e-mail</h2>
        <p className="text-sm text-fg-muted">{`We sent a sign-in link to ${sentTo}. It works once and expires in 10 minutes.`}</p>
        <Button variant="ghost" size="sm" onPress={() => setSentTo(null)}>
          Use a different e-mail
        </Button>
      </div>
    );
  }

  return (
    <div className="flex w-full flex-col gap-3">
      <div className="flex flex-col gap-2">
        {socialProviders.map((provider) => (
          <ProviderButton key={provider} provider={provider} isDisabled={busy} onPress={() => social(provider)} />
        ))}
      </div>
      <div className="flex items-center gap-3 text-xs text-fg-subtle" role="separator" aria-label="or">
        <span className="h-px flex-1 bg-border" aria-hidden />
        <span aria-hidden>or</span>
        <span className="h-px flex-1 bg-border" aria-hidden />
      </div>
      <Form onSubmit={sendLink} className="flex flex-col gap-3 text-left">
        <TextField
          label="E-mail"
          type="email"
          value={email}
          onChange={setEmail}
          isRequired
          autoComplete="email webauthn"
          placeholder="you@example.com"
        />
        <Button type="submit" variant="primary" icon={Mail} isDisabled={email.trim() === "" || busy} isPending={pending === "email"}>
          E-mail me a sign-in link
        </Button>
      </Form>
      <Button variant="secondary" icon={KeyRound} isDisabled={busy} isPending={pending === "passkey"} onPress={passkey}>
        Sign in with a passkey
      </Button>
    </div>
  );
}
