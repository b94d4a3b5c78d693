import { Link } from "react-aria-components";
import { useRouter, type ErrorComponentProps } from "@tanstack/react-router";
import { ReplaceAddress } from "../../data/navigation";
import { CenteredScreen, SplashScreen } from "../../design/ui/screens";
import { Button } from "../../design/ui";
import { buttonClassName } from "../../design/ui/classes";

function HomeLink() {
  return (
    <Link href="/" className={buttonClassName("primary", "md")}>
      Go to your calendar
    </Link>
  );
}

export function NotFoundScreen() {
  return (
    <CenteredScreen>
      <h1 className="text-xl font-semibold">Page not found</h1>
      <p className="text-fg-muted">That address isn't part of Pellory.</p>
      <HomeLink />
    </CenteredScreen>
  );
}

export function RouteErrorScreen({ error, reset }: ErrorComponentProps) {
  const router = useRouter();
  const message = error instanceof Error ? error.message : "An unexpected error occurred.";
  return (
    <CenteredScreen>
      <div role="alert" className="flex flex-col items-center gap-4">
        <h1 className="text-xl font-semibold">Something went wrong</h1>
        <p className="text-fg-muted">{message}</p>
        <div className="flex gap-2">
          <Button
            variant="secondary"
            onPress={() => {
              reset();
              void router.invalidate();
            }}
          >
            Try again
          </Button>
          <HomeLink />
        </div>
      </div>
    </CenteredScreen>
  );
}

/** Replaces the location with an in-app address, showing the splash screen meanwhile. */
export function RedirectTo({ to, label }: { to: string; label?: string }) {
  return <ReplaceAddress to={to}>{label === undefined ? <SplashScreen /> : <SplashScreen label={label} />}</ReplaceAddress>;
}
