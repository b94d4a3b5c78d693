// A minimal route tree used until the full one of the app shell takes its place: it shows the
// session (signed in or not) on "/", the quick-add frame on "/quick-add", and a sign-in start.
import { useState } from "react";
import { createRootRoute, createRoute, createRouter, Outlet } from "@tanstack/react-router";
import { beginDesktopSignIn, useSession, useSignOut } from "../../data/session";
import { useAppServices } from "../services/context";
import { isShell } from "../host/hostKind";
import { Toaster } from "../toast";
import { Button } from "../ui";
import { ConnectionErrorScreen, CenteredScreen, SplashScreen } from "./screens";

function SignInStart() {
  const { config, authClient } = useAppServices();
  const [message, setMessage] = useState<string | null>(null);
  const [email, setEmail] = useState("");
  const start = async () => {
    setMessage(null);
    try {
      if (isShell()) {
        await beginDesktopSignIn(config.apiBaseUrl);
        setMessage("Continue in your browser…");
      } else {
        const auth = await authClient();
        const answer = await auth.signIn.magicLink({ email, callbackURL: `${window.location.origin}/` });
        setMessage(answer.error ? (answer.error.message ?? "Couldn't send the link.") : "Check your e-mail for a sign-in link.");
      }
    } catch (error) {
      setMessage(error instanceof Error ? error.message : String(error));
    }
  };
  return (
    <CenteredScreen>
      <h1 className="text-lg font-semibold">Sign in to Pellory</h1>
      {!isShell() && (
        <input aria-label="E-mail" type="email" value={email} onChange={(e) => setEmail(e.target.value)} />
      )}
      <Button variant="primary" onPress={() => void start()}>
        Sign in
      </Button>
      {message && <p role="status">{message}</p>}
    </CenteredScreen>
  );
}

function Home() {
  const session = useSession();
  const signOut = useSignOut();
  if (session.status === "loading") return <SplashScreen />;
  if (session.status === "error") return <ConnectionErrorScreen error={session.error} onRetry={session.retry} />;
  if (session.status === "signedOut") return <SignInStart />;
  return (
    <CenteredScreen>
      <p data-testid="signed-in">Signed in as {session.me.user.email}</p>
      <Button onPress={() => void signOut()}>Sign out</Button>
    </CenteredScreen>
  );
}

const rootRoute = createRootRoute({
  component: () => (
    <>
      <Outlet />
      <Toaster />
    </>
  ),
});
const indexRoute = createRoute({ getParentRoute: () => rootRoute, path: "/", component: Home });
const quickAddRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/quick-add",
  component: () => <main id="main" data-testid="quick-add">Quick add</main>,
});
const signInRoute = createRoute({ getParentRoute: () => rootRoute, path: "/signin", component: SignInStart });

export function createAppRouter() {
  return createRouter({ routeTree: rootRoute.addChildren([indexRoute, quickAddRoute, signInRoute]) });
}
