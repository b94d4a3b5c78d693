import type { Key } from "react-aria-components";
import { Download, Monitor, Moon, Sun } from "lucide-react";
import { usePreferences, type OverlapMode, type ThemePreference } from "../../../design/preferences/preferences";
import type { DensityPreference } from "../../../design/tokens/density";
import { Button } from "../../../design/ui/Button";
import { Segment, SegmentedControl } from "../../../design/ui/SegmentedControl";
import { SettingsCard } from "../SettingsCard";
import { useInstallPrompt } from "./useInstallPrompt";

const themes = [
  { id: "system", label: "System", icon: Monitor },
  { id: "light", label: "Light", icon: Sun },
  { id: "dark", label: "Dark", icon: Moon },
] as const;
const densities = [
  { id: "auto", label: "Auto" },
  { id: "compact", label: "Compact" },
  { id: "comfortable", label: "Comfortable" },
  { id: "touch", label: "Touch" },
] as const;
const overlaps = [
  { id: "columns", label: "Columns" },
  { id: "cascade", label: "Cascade" },
] as const;

function Choice<T extends string>({ label, value, options, onChange }: {
  label: string;
  value: T;
  options: readonly { id: T; label: string; icon?: (typeof themes)[number]["icon"] }[];
  onChange: (value: T) => void;
}) {
  const ids = options.map((o) => o.id as string);
  return (
    <SegmentedControl
      aria-label={label}
      selectedKeys={[value]}
      onSelectionChange={(keys: Set<Key>) => {
        const next = [...keys][0];
        if (typeof next === "string" && ids.includes(next)) onChange(next as T);
      }}
    >
      {options.map((o) => (
        <Segment key={o.id} id={o.id} {...(o.icon ? { icon: o.icon } : {})}>
          {o.label}
        </Segment>
      ))}
    </SegmentedControl>
  );
}

export function AppearanceSection() {
  const theme = usePreferences((s) => s.theme);
  const density = usePreferences((s) => s.density);
  const overlap = usePreferences((s) => s.overlap);
  const setTheme = usePreferences((s) => s.setTheme);
  const setDensity = usePreferences((s) => s.setDensity);
  const setOverlap = usePreferences((s) => s.setOverlap);
  const install = useInstallPrompt();
  return (
    <>
      <SettingsCard title="Theme" labelledBy="settings-theme" description="Saved on this device.">
        <Choice<ThemePreference> label="Theme" value={theme} options={themes} onChange={setTheme} />
      </SettingsCard>
      <SettingsCard
        title="Density"
        labelledBy="settings-density"
        description="Compact fits more hours on screen; touch makes every target at least 44 px. Auto picks touch on phones and tablets."
      >
        <Choice<DensityPreference> label="Density" value={density} options={densities} onChange={setDensity} />
      </SettingsCard>
      <SettingsCard title="Overlapping events" labelledBy="settings-overlap" description="How events that share time sit side by side.">
        <Choice<OverlapMode> label="Overlapping events" value={overlap} options={overlaps} onChange={setOverlap} />
      </SettingsCard>
      {install.available ? (
        <SettingsCard title="Install the app" labelledBy="settings-install" description="Opens in its own window and works offline.">
          <Button icon={Download} onPress={() => void install.install()}>
            Install Pellory
          </Button>
        </SettingsCard>
      ) : null}
    </>
  );
}
