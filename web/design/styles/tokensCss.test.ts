import { describe, expect, test } from "vitest";
import { renderTokensCss, utilityColourNames } from "./tokensCss";
import { paletteHues } from "../tokens/palette";

describe("generated token stylesheet", () => {
  const css = renderTokensCss();

  test("matches the committed file", async () => {
    await expect(css).toMatchFileSnapshot("./tokens.generated.css");
  });

  test.each([
    ["light surface", ':root,\n[data-theme="light"] {\n  --surface-0: #fbfaf8;'],
    ["dark surface", '[data-theme="dark"] {\n  --surface-0: #0d1013;'],
    ["lab form", "--surface-0: lab("],
    ["busy default", "--event-solid: var(--busy-stripe);"],
    ["blue calendar scope", '[data-cal-hue="blue"] {\n  --event-fill: var(--cal-blue-fill);'],
    ["person scope", "--person-on-solid: var(--person-magenta-on-solid);"],
    ["touch hour", '[data-density="touch"] {\n  --hour-height: 80px;'],
    ["compact text", "--pill-text: 0.75rem;"],
  ])("%s", (_name, fragment) => {
    expect(css).toContain(fragment);
  });

  test("every palette hue has every role in both themes", () => {
    for (const hue of paletteHues) {
      for (const role of ["fill", "text", "text-muted", "stripe", "solid"]) {
        expect(css.match(new RegExp(`--cal-${hue}-${role}: #[0-9a-f]{6};`, "g"))).toHaveLength(3);
      }
      expect(css.match(new RegExp(`--person-${hue}-on-solid: #[0-9a-f]{6};`, "g"))).toHaveLength(3);
    }
  });

  test("each utility colour maps to its token", () => {
    for (const name of utilityColourNames()) expect(css).toContain(`--color-${name}: var(--${name});`);
  });
});
