import { CloudOff, PanelLeft, Search, Settings } from "lucide-react";
import { useNavigate } from "@tanstack/react-router";
import { periodRange, periodTitle } from "../../calendar/time";
import { isPhoneHost } from "../../host/hostKind";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { useShellSlots } from "../../data/services/context";
import { nearestPaletteHue } from "../../design/tokens/colour";
import { Avatar, IconButton } from "../../design/ui";
import { useShell, useShellPlace } from "./context";
import { DateNav } from "./DateNav";
import { InboxButton } from "./InboxButton";
import { modHint } from "./keys";
import { useOnline } from "./useOnline";
import { ViewSwitcher } from "./ViewSwitcher";
import { windowDragProps } from "./windowDrag";

function PrincipalChip() {
  const { principal, isSelf } = useShell();
  const name = isSelf ? "Me" : principal.displayName;
  return (
    <span data-testid="principal-chip" className="inline-flex items-center gap-2 rounded-full px-2 py-1 text-sm font-medium">
      <Avatar name={principal.displayName} hue={nearestPaletteHue(principal.hue)} size="xs" decorative />
      {name}
    </span>
  );
}

function PeriodTitle() {
  const { weekStartsOn, locale } = useShell();
  const { location, onCalendar } = useShellPlace();
  const medium = useMediaQuery("(min-width: 768px)");
  const tiny = !useMediaQuery("(min-width: 360px)");
  if (!onCalendar) return null;
  const range = periodRange(location, weekStartsOn);
  return (
    <h1 {...windowDragProps} className={tiny ? "sr-only" : "min-w-0 truncate text-md font-semibold"}>
      {periodTitle(location, range, locale, !medium)}
    </h1>
  );
}

export function Header() {
  const { principal, setRailOpen } = useShell();
  const slots = useShellSlots();
  const large = useMediaQuery("(min-width: 1024px)");
  const small = useMediaQuery("(min-width: 640px)");
  const online = useOnline();
  const navigate = useNavigate();
  const phoneHost = isPhoneHost();
  return (
    <header
      {...(phoneHost ? {} : windowDragProps)}
      data-testid="app-header"
      className="relative z-header flex h-[var(--header-height)] min-w-0 items-center gap-2 border-b border-border bg-surface-1 px-2"
    >
      <div aria-hidden data-person-hue={nearestPaletteHue(principal.hue)} className="absolute inset-x-0 top-0 h-[3px] bg-person-stripe" />
      {!large ? <IconButton icon={PanelLeft} aria-label="Show calendars" onPress={() => setRailOpen(true)} /> : null}
      {slots.principalSwitcher ?? (small ? <PrincipalChip /> : null)}
      <DateNav />
      <PeriodTitle />
      {!online && small ? (
        <span role="status" className="inline-flex shrink-0 items-center gap-1 rounded-full bg-surface-sunken px-2 py-0.5 text-xs text-fg-muted">
          <CloudOff size={14} aria-hidden />
          Offline · saved calendar
        </span>
      ) : null}
      <div className="ml-auto flex shrink-0 items-center gap-1">
        <ViewSwitcher />
        <PaletteButton />
        <InboxButton />
        {small ? (
          <IconButton icon={Settings} aria-label="Settings" tooltip="Settings" shortcut={modHint(",")} onPress={() => void navigate({ to: "/settings/$section", params: { section: "account" } })} />
        ) : null}
      </div>
    </header>
  );
}

function PaletteButton() {
  const { setPaletteOpen } = useShell();
  return <IconButton icon={Search} aria-label="Search and commands" tooltip="Search" shortcut={modHint("K")} onPress={() => setPaletteOpen(true)} />;
}
