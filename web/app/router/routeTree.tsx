import { createRootRoute, createRoute, lazyRouteComponent, redirect } from "@tanstack/react-router";
import { SplashScreen } from "../../design/ui/screens";
import { AuthGate } from "./AuthGate";
import { CalendarRoute } from "./CalendarRoute";
import { IndexRoute } from "./IndexRoute";
import { RootComponent } from "./RootComponent";
import {
  cleanAgendaSearch,
  cleanAuditSearch,
  cleanAuthCallbackSearch,
  cleanHouseholdSearch,
  cleanOnboardingSearch,
  cleanSearchPageSearch,
  cleanSettingsSearch,
  cleanShellSearch,
  cleanSignInSearch,
  routeSearch,
} from "./search";
import { isSettingsSection } from "./settingsSections";

// The pages of sign-in, onboarding, invitations, search, inbox, activity, household and settings
// load on first use; the index, the shell and the calendar are part of the main module.
const SignInPage = lazyRouteComponent(() => import("../../account/signin/SignInPage"), "SignInPage");
const AuthCallbackPage = lazyRouteComponent(() => import("../../account/signin/AuthCallbackPage"), "AuthCallbackPage");
const OnboardingPage = lazyRouteComponent(() => import("../pages/OnboardingPage"), "OnboardingPage");
const InvitePage = lazyRouteComponent(() => import("../pages/InvitePage"), "InvitePage");
const SearchPage = lazyRouteComponent(() => import("../pages/SearchPage"), "SearchPage");
const InboxPage = lazyRouteComponent(() => import("../pages/InboxPage"), "InboxPage");
const AuditPage = lazyRouteComponent(() => import("../pages/AuditPage"), "AuditPage");
const HouseholdPage = lazyRouteComponent(() => import("../pages/HouseholdPage"), "HouseholdPage");
const QuickAddWindow = lazyRouteComponent(() => import("../shell/QuickAddWindow"), "QuickAddWindow");
const SettingsPage = lazyRouteComponent(() => import("../pages/SettingsPage"), "SettingsPage");

export const rootRoute = createRootRoute({ component: RootComponent });

const indexRoute = createRoute({ getParentRoute: () => rootRoute, path: "/", component: IndexRoute });

const signInRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/signin",
  validateSearch: routeSearch(["redirect", "error", "deleted", "until"], cleanSignInSearch),
  component: SignInPage,
});

const authCallbackRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/auth/callback",
  validateSearch: routeSearch(["next"], cleanAuthCallbackSearch),
  component: AuthCallbackPage,
});

const onboardingRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/onboarding",
  validateSearch: routeSearch(["step", "connection"], cleanOnboardingSearch),
  component: OnboardingPage,
});

const quickAddRoute = createRoute({ getParentRoute: () => rootRoute, path: "/quick-add", component: QuickAddWindow });

const inviteRoute = createRoute({ getParentRoute: () => rootRoute, path: "/invite", component: InvitePage });
const inviteTokenRoute = createRoute({ getParentRoute: () => rootRoute, path: "/invite/$token", component: InvitePage });

export const shellRoute = createRoute({
  getParentRoute: () => rootRoute,
  id: "shell",
  validateSearch: routeSearch(["set", "p", "e"], cleanShellSearch),
  component: AuthGate,
});

const weekRoute = createRoute({ getParentRoute: () => shellRoute, path: "/w/$date", component: CalendarRoute });
const dayRoute = createRoute({ getParentRoute: () => shellRoute, path: "/d/$date", component: CalendarRoute });
const threeDayRoute = createRoute({ getParentRoute: () => shellRoute, path: "/3d/$date", component: CalendarRoute });
const monthRoute = createRoute({ getParentRoute: () => shellRoute, path: "/m/$month", component: CalendarRoute });
const agendaRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/a",
  validateSearch: routeSearch(["date"], cleanAgendaSearch),
  component: CalendarRoute,
});

const searchRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/search",
  validateSearch: routeSearch(["q"], cleanSearchPageSearch),
  component: SearchPage,
});

const inboxRoute = createRoute({ getParentRoute: () => shellRoute, path: "/inbox", component: InboxPage });
const inboxProposalRoute = createRoute({ getParentRoute: () => shellRoute, path: "/inbox/$proposalId", component: InboxPage });

const auditRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/audit",
  validateSearch: routeSearch(["who", "delegate", "target", "what", "since"], cleanAuditSearch),
  component: AuditPage,
});

const householdRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/household/$date",
  validateSearch: routeSearch(["layout", "by", "kiosk"], cleanHouseholdSearch),
  component: HouseholdPage,
});

// Without a date the page itself goes on to today's, as it does for a date that is no date.
const householdTodayRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/household",
  validateSearch: routeSearch(["layout", "by", "kiosk"], cleanHouseholdSearch),
  component: HouseholdPage,
});

const settingsAccount = { to: "/settings/$section", params: { section: "account" }, replace: true } as const;

const settingsRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/settings",
  beforeLoad: () => {
    throw redirect(settingsAccount);
  },
});

const settingsSectionRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: "/settings/$section",
  validateSearch: routeSearch(["access", "delete", "connected", "error", "provider"], cleanSettingsSearch),
  beforeLoad: ({ params }) => {
    if (!isSettingsSection(params.section)) throw redirect(settingsAccount);
  },
  pendingComponent: () => <SplashScreen label="Loading settings…" />,
  component: SettingsPage,
});

export const routeTree = rootRoute.addChildren([
  indexRoute,
  signInRoute,
  authCallbackRoute,
  onboardingRoute,
  quickAddRoute,
  inviteRoute,
  inviteTokenRoute,
  shellRoute.addChildren([
    weekRoute,
    dayRoute,
    threeDayRoute,
    monthRoute,
    agendaRoute,
    searchRoute,
    inboxRoute,
    inboxProposalRoute,
    auditRoute,
    householdRoute,
    householdTodayRoute,
    settingsRoute,
    settingsSectionRoute,
  ]),
]);
