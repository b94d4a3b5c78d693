import { useEffect } from "react";
import { Check, ChevronsUpDown, House, Settings2 } from "lucide-react";
import { useNavigate } from "@tanstack/react-router";
import { Button as AriaButton } from "react-aria-components";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { Avatar, IconButton, Menu, MenuItem, MenuSection, MenuTrigger, Segment, SegmentedControl } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { householdChoiceKey, selfChoiceKey, type PrincipalChoice } from "./choices";
import { useCurrentChoice, usePrincipalChoices, useSwitchPrincipal } from "./hooks";
import { usePrincipalMenu } from "./store";
import { useLostPrincipalGuard } from "./useLostPrincipalGuard";

const peopleSettingsId = "people-and-access";
const wideSegments = 3;

function ChoiceMark({ choice }: { choice: PrincipalChoice }) {
  if (choice.kind === "household") return <House size={14} aria-hidden />;
  return <span aria-hidden data-person-hue={choice.hue} className="size-2.5 shrink-0 rounded-full bg-person-solid" />;
}

/** The menu "Whose calendars", opened by the switcher, P and the palette. */
function PrincipalMenu({ trigger }: { trigger: React.ReactNode }) {
  const open = usePrincipalMenu((s) => s.open);
  const setOpen = usePrincipalMenu((s) => s.setOpen);
  const choices = usePrincipalChoices();
  const current = useCurrentChoice();
  const switchTo = useSwitchPrincipal();
  const navigate = useNavigate();
  return (
    <MenuTrigger isOpen={open} onOpenChange={setOpen}>
      {trigger}
      <Menu
        aria-label="Whose calendars"
        placement="bottom start"
        onAction={(key) => {
          if (key === peopleSettingsId) void navigate({ to: "/settings/$section", params: { section: "people" } });
          else switchTo(String(key));
        }}
      >
        <MenuSection title="Whose calendars">
          {choices.map((choice) => (
            <MenuItem key={choice.key} id={choice.key} shortcut={choice.shortcut ?? undefined} textValue={choice.kind === "self" ? `Me (${choice.name})` : choice.label}>
              <span className="flex min-w-0 items-center gap-2">
                <ChoiceMark choice={choice} />
                <span className="truncate">{choice.kind === "self" ? `Me (${choice.name})` : choice.label}</span>
                {choice.key === current ? (
                  <span className="ml-auto inline-flex items-center text-accent">
                    <Check size={14} aria-hidden />
                    <span className="sr-only">(showing)</span>
                  </span>
                ) : null}
              </span>
            </MenuItem>
          ))}
        </MenuSection>
        <MenuSection>
          <MenuItem id={peopleSettingsId} icon={Settings2}>People and access…</MenuItem>
        </MenuSection>
      </Menu>
    </MenuTrigger>
  );
}

function CurrentAvatar({ choice }: { choice: PrincipalChoice | undefined }) {
  if (!choice) return null;
  if (choice.kind === "household") return <House size={18} aria-hidden />;
  return <Avatar name={choice.name} hue={choice.hue} size="xs" decorative />;
}

/** The header's whose-calendars switcher: one button below 1024 px, segments and a menu button above. */
export function PrincipalSwitcher() {
  const wide = useMediaQuery("(min-width: 1024px)");
  const choices = usePrincipalChoices();
  const current = useCurrentChoice();
  const switchTo = useSwitchPrincipal();
  const setOpen = usePrincipalMenu((s) => s.setOpen);
  useEffect(() => setOpen(false), [setOpen]);
  useLostPrincipalGuard();

  const currentChoice = choices.find((c) => c.key === current);
  if (!wide) {
    const name = current === selfChoiceKey ? "Me" : (currentChoice?.label ?? "Me");
    return (
      <PrincipalMenu
        trigger={
          <AriaButton
            aria-label={`Whose calendars: ${name}. Switch`}
            data-testid="principal-switcher"
            className={classNames("inline-flex size-8 shrink-0 items-center justify-center rounded-pill data-hovered:bg-surface-hover", focusRing)}
          >
            <CurrentAvatar choice={currentChoice} />
          </AriaButton>
        }
      />
    );
  }
  const people = choices.filter((c) => c.kind !== "household");
  const household = choices.find((c) => c.key === householdChoiceKey);
  const segments = [...people.slice(0, wideSegments), ...(household ? [household] : [])];
  const selected = segments.some((c) => c.key === current) ? [current] : [];
  return (
    <div data-testid="principal-switcher" className="flex shrink-0 items-center gap-1">
      <SegmentedControl
        aria-label="Whose calendars"
        size="sm"
        selectedKeys={selected}
        onSelectionChange={(keys) => {
          const key = [...keys][0];
          if (key !== undefined && key !== current) switchTo(String(key));
        }}
      >
        {segments.map((choice) => (
          <Segment key={choice.key} id={choice.key} icon={choice.kind === "household" ? House : undefined} shortcut={choice.kind === "household" ? "H" : undefined}>
            {choice.kind === "household" ? <span className="sr-only">Household</span> : (
              <span className="flex max-w-32 items-center gap-1.5">
                <ChoiceMark choice={choice} />
                <span className="truncate">{choice.label}</span>
              </span>
            )}
          </Segment>
        ))}
      </SegmentedControl>
      <PrincipalMenu trigger={<IconButton icon={ChevronsUpDown} aria-label="Switch whose calendars you see" tooltip="Switch whose calendars you see" shortcut="P" size="sm" />} />
    </div>
  );
}
