import { Check, ChevronRight } from "lucide-react";
import { classNames } from "../../design/ui/classes";
import type { OnboardingStepId } from "./steps";

const listed: readonly OnboardingStepId[] = ["connect", "calendars", "set"];

export function StepList({ current, hasSets }: { current: OnboardingStepId; hasSets: boolean }) {
  const at = listed.indexOf(current);
  const labels: Record<string, string> = { connect: "Connect", calendars: "Calendars", set: hasSets ? "Add to set" : "First set" };
  return (
    <ol aria-label="Setup steps" className="flex flex-wrap items-center gap-2 text-sm">
      {listed.map((step, i) => {
        const done = i < at;
        return (
            <li key={step} aria-current={i === at ? "step" : undefined} className={classNames("flex items-center gap-1.5", i === at ? "font-medium text-fg" : "text-fg-muted")}>
              {i > 0 ? <ChevronRight size={14} aria-hidden className="mr-0.5 text-fg-subtle" /> : null}
              <span
                aria-hidden
                className={classNames(
                  "flex size-5 items-center justify-center rounded-full text-2xs",
                  i === at ? "bg-accent text-on-accent" : done ? "bg-success-bg text-success" : "bg-surface-active",
                )}
              >
                {done ? <Check size={12} strokeWidth={3} /> : i + 1}
              </span>
              {labels[step]}
              {done ? <span className="sr-only"> (done)</span> : null}
            </li>
        );
      })}
    </ol>
  );
}
