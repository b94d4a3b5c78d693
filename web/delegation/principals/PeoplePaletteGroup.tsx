import { useNavigate } from "@tanstack/react-router";
import { emitCommand } from "../../data/services/commandBus";
import { PaletteGroup, PaletteItem } from "../../design/palette";
import type { PrincipalChoice } from "./choices";
import { useCurrentChoice, usePrincipalChoices, useSwitchPrincipal } from "./hooks";

/** What the palette offers for a whose-calendars choice. */
export function paletteChoiceText(choice: PrincipalChoice): string {
  if (choice.kind === "household") return "Household view";
  if (choice.kind === "self") return "Show my calendars";
  return `Show ${choice.label}'s calendars`;
}

/** The key caps of a choice: H for the household, Alt and its number for the first nine people. */
export function paletteChoiceKeys(choice: PrincipalChoice, choices: readonly PrincipalChoice[]): string[] {
  if (choice.kind === "household") return ["H"];
  if (choice.shortcut === null) return [];
  const at = choices.filter((c) => c.kind !== "household").indexOf(choice);
  return ["Alt", String(at + 1)];
}

/** The palette's "People" group: every other whose-calendars choice, the inbox and the activity log. */
export function PeoplePaletteGroup() {
  const choices = usePrincipalChoices();
  const current = useCurrentChoice();
  const switchTo = useSwitchPrincipal();
  const navigate = useNavigate();
  return (
    <PaletteGroup heading="People">
      {choices
        .filter((choice) => choice.key !== current)
        .map((choice) => (
          <PaletteItem
            key={choice.key}
            value={`whose ${choice.label} ${choice.name}`}
            text={paletteChoiceText(choice)}
            keys={paletteChoiceKeys(choice, choices)}
            onRun={() => switchTo(choice.key)}
          />
        ))}
      <PaletteItem text="Approvals and notifications" keys={["Mod", "I"]} onRun={() => emitCommand({ type: "inbox", tab: "approvals" })} />
      <PaletteItem text="Activity log" onRun={() => void navigate({ to: "/audit" })} />
    </PaletteGroup>
  );
}
