import { useState } from "react";
import { Moon, Monitor, Sun } from "lucide-react";
import { DensityProvider } from "../theme/DensityProvider";
import { ThemeProvider, useTheme } from "../theme/ThemeProvider";
import { Toaster } from "../toast/Toaster";
import { isDensity, type Density } from "../tokens/density";
import type { ThemePreference } from "../preferences/preferences";
import { Segment, SegmentedControl } from "../ui";
import { ButtonsSection, IdentitySection, InputsSection, OverlaysSection, SegmentsAndTabsSection, TogglesSection } from "./Controls";
import { EventsSection, MatrixSection } from "./Events";
import { FormsSection } from "./Forms";
import { ToastsSection } from "./Toasts";

function initial(): { theme: ThemePreference; density: Density } {
  const params = new URLSearchParams(window.location.search);
  const theme = params.get("theme");
  const density = params.get("density");
  return {
    theme: theme === "light" || theme === "dark" ? theme : "system",
    density: isDensity(density) ? density : "comfortable",
  };
}

function Toolbar({ density, onDensity }: { density: Density; onDensity: (d: Density) => void }) {
  const { theme, resolvedTheme, setTheme } = useTheme();
  return (
    <header className="sticky top-0 z-header flex flex-wrap items-center gap-3 border-b border-border bg-surface-1 px-6 py-3">
      <h1 className="mr-auto text-lg font-semibold tracking-tight">Pellory design system</h1>
      <SegmentedControl
        aria-label="Theme"
        size="sm"
        selectedKeys={[theme]}
        onSelectionChange={(keys) => setTheme(([...keys][0] as ThemePreference | undefined) ?? theme)}
      >
        <Segment id="system" icon={Monitor}>
          System
        </Segment>
        <Segment id="light" icon={Sun}>
          Light
        </Segment>
        <Segment id="dark" icon={Moon}>
          Dark
        </Segment>
      </SegmentedControl>
      <SegmentedControl
        aria-label="Density"
        size="sm"
        selectedKeys={[density]}
        onSelectionChange={(keys) => {
          const next = [...keys][0];
          if (isDensity(next)) onDensity(next);
        }}
      >
        <Segment id="compact">Compact</Segment>
        <Segment id="comfortable">Comfortable</Segment>
        <Segment id="touch">Touch</Segment>
      </SegmentedControl>
      <output data-testid="resolved-theme" className="sr-only">
        {resolvedTheme}
      </output>
    </header>
  );
}

export function Gallery() {
  const [start] = useState(initial);
  const [theme, setTheme] = useState<ThemePreference>(start.theme);
  const [density, setDensity] = useState<Density>(start.density);
  return (
    <ThemeProvider theme={theme} onThemeChange={setTheme}>
      <DensityProvider density={density} scope="document">
        <Toolbar density={density} onDensity={setDensity} />
        <main className="mx-auto flex max-w-6xl flex-col gap-4 p-6">
          <ButtonsSection />
          <TogglesSection />
          <SegmentsAndTabsSection />
          <InputsSection />
          <OverlaysSection />
          <IdentitySection />
          <EventsSection />
          <FormsSection />
          <ToastsSection />
          <MatrixSection />
        </main>
        <Toaster />
      </DensityProvider>
    </ThemeProvider>
  );
}
