// Renders the generated token stylesheet from the token tables, so the tables
// stay the one source of truth. `npx vitest run design/styles -u` rewrites
// tokens.generated.css after a table changes.
import { densities, densityMetrics, type Density } from "../tokens/density";
import { cssLab, gamutMappedHex, hexToLab, oklchToLab } from "../tokens/gamut";
import {
  calendarPalette,
  calendarRoles,
  hueAngles,
  paletteHues,
  personPalette,
  personRoles,
  type ThemeName,
} from "../tokens/palette";
import { elevations, semanticColours } from "../tokens/semantic";

const themes: readonly ThemeName[] = ["light", "dark"];

interface Declaration {
  name: string;
  hex: string;
  lab: string;
}

function themeColours(theme: ThemeName): Declaration[] {
  const out: Declaration[] = [];
  for (const [name, pair] of Object.entries(semanticColours)) {
    const hex = pair[theme === "light" ? 0 : 1];
    const lab = hexToLab(hex);
    if (!lab) throw new Error(`bad colour for --${name}: ${hex}`);
    out.push({ name, hex, lab: cssLab(lab, lab.alpha) });
  }
  for (const hue of paletteHues) {
    const h = hueAngles[hue];
    for (const role of calendarRoles) {
      const { l, c } = calendarPalette[role][theme];
      out.push({ name: `cal-${hue}-${role}`, hex: gamutMappedHex({ l, c, h }), lab: cssLab(oklchToLab({ l, c, h })) });
    }
    for (const role of personRoles) {
      const { l, c } = personPalette[role][theme];
      out.push({ name: `person-${hue}-${role}`, hex: gamutMappedHex({ l, c, h }), lab: cssLab(oklchToLab({ l, c, h })) });
    }
  }
  return out;
}

function block(selector: string, lines: string[], indent = ""): string {
  return `${indent}${selector} {\n${lines.map((l) => `${indent}  ${l}`).join("\n")}\n${indent}}\n`;
}

const themeSelector: Record<ThemeName, string> = {
  light: ':root,\n[data-theme="light"]',
  dark: '[data-theme="dark"]',
};

const eventDefaults = [
  "--event-fill: var(--busy-fill);",
  "--event-text: var(--busy-text);",
  "--event-text-muted: var(--busy-text-muted);",
  "--event-stripe: var(--busy-stripe);",
  "--event-solid: var(--busy-stripe);",
];

function densityLines(density: Density): string[] {
  const m = densityMetrics[density];
  return [
    `--hour-height: ${m.hourHeight}px;`,
    `--row-height: ${m.rowHeight}px;`,
    `--control-height: ${m.controlHeight}px;`,
    `--min-target: ${m.minTarget}px;`,
    `--pill-pad-x: ${m.pillPadX}px;`,
    `--pill-pad-y: ${m.pillPadY}px;`,
    `--pill-text: ${m.pillText / 16}rem;`,
  ];
}

/** Names exposed to utilities as `--color-<name>`. */
export function utilityColourNames(): string[] {
  return [
    ...Object.keys(semanticColours),
    "event-fill",
    "event-text",
    "event-text-muted",
    "event-stripe",
    "event-solid",
    "person-fill-1",
    "person-fill-2",
    "person-fill-3",
    "person-text",
    "person-text-muted",
    "person-stripe",
    "person-solid",
    "person-on-solid",
  ];
}

export function renderTokensCss(): string {
  const parts: string[] = [
    "/* Generated from web/design/tokens; refresh with `npx vitest run design/styles -u`. */\n",
  ];
  const colours = Object.fromEntries(themes.map((t) => [t, themeColours(t)])) as Record<ThemeName, Declaration[]>;
  const hexLines = (t: ThemeName) => [
    ...colours[t].map((d) => `--${d.name}: ${d.hex};`),
    ...elevations[t].map((e, i) => `--elevation-${i}: ${e};`),
  ];
  const labLines = (t: ThemeName) => colours[t].map((d) => `--${d.name}: ${d.lab};`);

  for (const t of themes) parts.push(block(themeSelector[t], hexLines(t)));
  // Before a theme attribute is set (first paint), follow the system setting.
  parts.push(`@media (prefers-color-scheme: dark) {\n${block(":root:not([data-theme])", hexLines("dark"), "  ")}}\n`);
  parts.push(
    `@supports (color: lab(0% 0 0)) {\n${themes.map((t) => block(themeSelector[t], labLines(t), "  ")).join("")}` +
      `  @media (prefers-color-scheme: dark) {\n${block(":root:not([data-theme])", labLines("dark"), "    ")}  }\n}\n`,
  );

  parts.push(block(":root,\n[data-theme]", eventDefaults));
  for (const hue of paletteHues) {
    parts.push(
      block(
        `[data-cal-hue="${hue}"]`,
        calendarRoles.map((role) => `--event-${role}: var(--cal-${hue}-${role});`),
      ),
    );
  }
  for (const hue of paletteHues) {
    parts.push(
      block(
        `[data-person-hue="${hue}"]`,
        personRoles.map((role) => `--person-${role}: var(--person-${hue}-${role});`),
      ),
    );
  }

  parts.push(block(':root,\n[data-density="comfortable"]', densityLines("comfortable")));
  for (const d of densities) {
    if (d !== "comfortable") parts.push(block(`[data-density="${d}"]`, densityLines(d)));
  }

  parts.push(
    block("@theme inline", [
      "--color-*: initial;",
      "--color-white: #fff;",
      ...utilityColourNames().map((n) => `--color-${n}: var(--${n});`),
    ]),
  );
  return parts.join("\n");
}
