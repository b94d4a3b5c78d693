// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { DensityProvider, useDensity } from "./DensityProvider";
import { resolveTheme, ThemeProvider, useTheme } from "./ThemeProvider";
import { EventPill } from "../ui/EventPill";
import { Avatar } from "../ui/Avatar";
import { CalendarDot } from "../ui/CalendarDot";
import { rootEachTest } from "../testing/rootEachTest";

const dom = rootEachTest();
beforeEach(() => {
  delete document.documentElement.dataset.theme;
  delete document.documentElement.dataset.density;
});
afterEach(() => {
  vi.restoreAllMocks();
});

function Probe() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  const density = useDensity();
  return (
    <button data-testid="probe" onClick={() => setTheme("dark")}>
      {theme}/{resolvedTheme}/{density}
    </button>
  );
}
const probe = () => dom.host.querySelector('[data-testid="probe"]') as HTMLButtonElement;

describe("ThemeProvider", () => {
  test.each([
    ["system", false, "light"],
    ["system", true, "dark"],
    ["light", true, "light"],
    ["dark", false, "dark"],
  ] as const)("resolveTheme(%s, dark=%s) → %s", (theme, dark, resolved) => {
    expect(resolveTheme(theme, dark)).toBe(resolved);
  });

  test("document scope sets data-theme and color-scheme on the root element", () => {
    act(() => dom.root.render(<ThemeProvider defaultTheme="dark"><Probe /></ThemeProvider>));
    expect(document.documentElement.dataset.theme).toBe("dark");
    expect(document.documentElement.style.colorScheme).toBe("dark");
    expect(probe().textContent).toBe("dark/dark/comfortable");
  });

  test("controlled theme only reports changes", () => {
    const onThemeChange = vi.fn();
    act(() => dom.root.render(<ThemeProvider theme="light" onThemeChange={onThemeChange}><Probe /></ThemeProvider>));
    act(() => probe().click());
    expect(onThemeChange).toHaveBeenCalledWith("dark");
    expect(probe().textContent).toBe("light/light/comfortable");
    expect(document.documentElement.dataset.theme).toBe("light");
  });

  test("uncontrolled theme changes itself and reports", () => {
    const onThemeChange = vi.fn();
    act(() => dom.root.render(<ThemeProvider defaultTheme="light" onThemeChange={onThemeChange}><Probe /></ThemeProvider>));
    act(() => probe().click());
    expect(onThemeChange).toHaveBeenCalledWith("dark");
    expect(document.documentElement.dataset.theme).toBe("dark");
  });

  test("local scope wraps the children and leaves the document alone", () => {
    act(() =>
      dom.root.render(
        <ThemeProvider theme="dark" scope="local">
          <Probe />
        </ThemeProvider>,
      ),
    );
    const wrapper = probe().parentElement!;
    expect(wrapper.dataset.theme).toBe("dark");
    expect(wrapper.style.display).toBe("contents");
    expect(document.documentElement.dataset.theme).toBeUndefined();
  });

  test("system theme follows the media query's changes", () => {
    let listener: (() => void) | null = null;
    let matches = true;
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) =>
        ({
          media: query,
          get matches() {
            return matches;
          },
          addEventListener: (_: string, fn: () => void) => (listener = fn),
          removeEventListener: () => (listener = null),
        }) as unknown as MediaQueryList,
    );
    act(() => dom.root.render(<ThemeProvider><Probe /></ThemeProvider>));
    expect(document.documentElement.dataset.theme).toBe("dark");
    matches = false;
    act(() => listener?.());
    expect(document.documentElement.dataset.theme).toBe("light");
    expect(probe().textContent).toBe("system/light/comfortable");
  });
});

describe("DensityProvider", () => {
  test("local scope marks a subtree, document scope the root", () => {
    act(() =>
      dom.root.render(
        <DensityProvider density="touch">
          <Probe />
        </DensityProvider>,
      ),
    );
    expect(probe().parentElement!.dataset.density).toBe("touch");
    expect(probe().textContent).toContain("/touch");
    act(() => dom.root.render(<DensityProvider density="compact" scope="document"><Probe /></DensityProvider>));
    expect(document.documentElement.dataset.density).toBe("compact");
  });
});

describe("hue-carrying controls", () => {
  test("event pills carry their data attributes and label", () => {
    act(() =>
      dom.root.render(
        <>
          <EventPill title="Offsite" timeLabel="9:00" durationMinutes={60} hue="teal" status="declined" isSelected />
          <EventPill title="Secret" timeLabel="12:00" durationMinutes={30} hue="teal" personHue="amber" visibility="busy" readOnly />
        </>,
      ),
    );
    const [declined, busy] = [...dom.host.querySelectorAll("button")];
    expect(declined!.dataset).toMatchObject({ calHue: "teal", status: "declined", visibility: "full", selected: "true" });
    expect(declined!.getAttribute("aria-label")).toBe("Offsite, 9:00. Declined");
    expect(declined!.getAttribute("aria-current")).toBe("true");
    expect(declined!.querySelector(".line-through")?.textContent).toBe("Offsite");
    expect(busy!.dataset.calHue).toBeUndefined();
    expect(busy!.dataset).toMatchObject({ personHue: "amber", visibility: "busy", readonly: "true" });
    expect(busy!.textContent).not.toContain("Secret");
    expect(busy!.getAttribute("aria-label")).toBe("Busy, 12:00. Free/busy only. Read-only");
  });

  test("a 30-minute block is one row and a 45-minute block has a second line", () => {
    act(() =>
      dom.root.render(
        <>
          <EventPill title="Short" timeLabel="9:00" location="Room 1" durationMinutes={30} />
          <EventPill title="Long" timeLabel="9:00" location="Room 1" durationMinutes={45} />
        </>,
      ),
    );
    const [short, long] = [...dom.host.querySelectorAll("button")];
    expect(short!.textContent).not.toContain("Room 1");
    expect(long!.textContent).toContain("9:00 · Room 1");
  });

  test("avatars and dots expose their label only when they have one", () => {
    act(() =>
      dom.root.render(
        <>
          <Avatar name="Grace Brewster Hopper" hue="green" />
          <Avatar name="Ada" decorative />
          <CalendarDot hue="blue" label="Work" />
          <CalendarDot hue="red" />
        </>,
      ),
    );
    const [named, decorative, dot, plainDot] = [...dom.host.children] as HTMLElement[];
    expect(named!.getAttribute("role")).toBe("img");
    expect(named!.getAttribute("aria-label")).toBe("Grace Brewster Hopper");
    expect(named!.textContent).toBe("GH");
    expect(named!.dataset.personHue).toBe("green");
    expect(decorative!.getAttribute("aria-hidden")).toBe("true");
    expect(dot!.getAttribute("aria-label")).toBe("Work");
    expect(dot!.dataset.calHue).toBe("blue");
    expect(plainDot!.getAttribute("aria-hidden")).toBe("true");
  });
});
