import { useState } from "react";
import { Badge, EventPill } from "../ui";
import { DensityProvider } from "../theme/DensityProvider";
import { ThemeProvider } from "../theme/ThemeProvider";
import { densities } from "../tokens/density";
import { Readout, Section } from "./Section";

function PillSet({ onOpen }: { onOpen?: (title: string) => void }) {
  return (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-3 gap-2">
        <div style={{ height: "calc(var(--hour-height) / 2)" }}>
          <EventPill title="Stand-up" timeLabel="9:00" durationMinutes={30} hue="blue" onPress={() => onOpen?.("Stand-up")} />
        </div>
        <div style={{ height: "calc(var(--hour-height) * 1.5)" }}>
          <EventPill
            title="Design review"
            timeLabel="10:00 – 11:30"
            location="Room 4"
            durationMinutes={90}
            hue="violet"
            isSelected
            badge={<Badge size="sm">3 guests</Badge>}
            onPress={() => onOpen?.("Design review")}
          />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Lunch" timeLabel="12:00" durationMinutes={60} visibility="busy" onPress={() => onOpen?.("Busy")} />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Dentist" timeLabel="14:00 – 15:00" durationMinutes={60} status="proposed" proposedBy="Sam Rivera" hue="green" />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="School run" timeLabel="15:00 – 16:00" durationMinutes={60} personHue="amber" personFill={2} />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Budget sync" timeLabel="16:00 – 17:00" durationMinutes={60} status="tentative" hue="orange" readOnly />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Offsite" timeLabel="9:00 – 10:00" durationMinutes={60} status="declined" hue="teal" />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Retro" timeLabel="11:00 – 12:00" durationMinutes={60} status="cancelled" hue="rose" />
        </div>
        <div style={{ height: "var(--hour-height)" }}>
          <EventPill title="Piano lesson" timeLabel="17:00 – 18:00" durationMinutes={60} status="proposed" personHue="cyan" proposedBy="Kim" />
        </div>
      </div>
      <div className="flex flex-col gap-1">
        <EventPill layout="chip" title="Release day" timeLabel="All day" hue="magenta" />
        <EventPill layout="chip" title="Flight to Oslo" timeLabel="6:40" hue="indigo" />
        <div className="w-32">
          <EventPill layout="chip" title="Narrow chip hides its time" timeLabel="8:00" hue="lime" />
        </div>
      </div>
    </div>
  );
}

export function EventsSection() {
  const [opened, setOpened] = useState("none");
  return (
    <Section id="events" title="Event pills">
      <PillSet onOpen={setOpened} />
      <Readout id="pill-value">{opened}</Readout>
    </Section>
  );
}

/** Every density in both themes, side by side. */
export function MatrixSection() {
  return (
    <Section id="matrix" title="Themes and densities">
      <div className="grid gap-3 lg:grid-cols-2">
        {(["light", "dark"] as const).map((theme) => (
          <ThemeProvider key={theme} theme={theme} scope="local" className="flex flex-col gap-3 rounded-card bg-surface-0 p-3 text-fg">
            <p className="text-xs font-medium text-fg-muted">{theme === "light" ? "Light" : "Dark"}</p>
            {densities.map((density) => (
              <DensityProvider key={density} density={density} className="flex flex-col gap-2" >
                <p className="text-2xs uppercase tracking-wider text-fg-subtle">{density}</p>
                <PillSet />
              </DensityProvider>
            ))}
          </ThemeProvider>
        ))}
      </div>
    </Section>
  );
}
