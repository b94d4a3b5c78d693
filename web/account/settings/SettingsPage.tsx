import { Link } from "@tanstack/react-router";
import { settingsSectionLabels, settingsSections, type SettingsSection } from "../../data/navigation/settingsSections";
import { classNames, focusRing } from "../../design/ui/classes";
import type { SettingsScope } from "./scope";
import { sectionComponents } from "./sections";

export interface SettingsPageProps {
  /** Already checked by the route. */
  section: SettingsSection;
  scope: SettingsScope;
}

// Moving between sections keeps whose calendars are shown; section-only parameters are dropped.
const keepWhoseCalendars = (prev: Record<string, unknown>) => ({ p: prev.p, set: prev.set });

const builtSections = () => settingsSections.filter((id) => sectionComponents[id] !== undefined);

export function SettingsPage({ section, scope }: SettingsPageProps) {
  const Section = sectionComponents[section];
  return (
    <div className="h-full overflow-y-auto">
      <div className="mx-auto flex w-full max-w-[56rem] flex-col gap-6 px-4 py-6 md:flex-row md:gap-8">
        <nav aria-label="Settings" className="flex flex-col gap-3 md:w-[13rem] md:shrink-0">
          <h1 className="text-lg font-semibold tracking-tight">Settings</h1>
          <ul className="flex flex-wrap gap-1 md:flex-col">
            {builtSections().map((id) => (
              <li key={id}>
                <Link
                  to="/settings/$section"
                  params={{ section: id }}
                  search={keepWhoseCalendars as never}
                  aria-current={id === section ? "page" : undefined}
                  className={classNames(
                    "block rounded-pill-sm px-3 py-1.5 text-sm text-fg-muted hover:bg-surface-hover hover:text-fg",
                    id === section && "bg-surface-active font-medium text-fg",
                    focusRing,
                  )}
                >
                  {settingsSectionLabels[id]}
                </Link>
              </li>
            ))}
          </ul>
        </nav>
        <section aria-labelledby="settings-heading" className="flex min-w-0 flex-1 flex-col gap-4">
          <h2 id="settings-heading" className="text-xl font-semibold tracking-tight">
            {settingsSectionLabels[section]}
          </h2>
          {Section ? <Section key={section} scope={scope} /> : null}
        </section>
      </div>
    </div>
  );
}
