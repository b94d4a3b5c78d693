// @vitest-environment happy-dom
// The guests field's chips, drawn with the field and following the value in step, and the
// time-zone field's list, which is built only while it is open.
import { act, useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { GuestsField } from "./GuestsField";
import { TimeZoneField } from "./TimeZoneField";
import { zoneText } from "./zoneFilter";
import { rootEachTest } from "../../testing/rootEachTest";

const dom = rootEachTest();

/** Lets frames and renders run, each turn inside act, until the check passes. */
async function until(check: () => void, deadlineMs = 20_000): Promise<void> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    try {
      check();
      return;
    } catch (e) {
      if (Date.now() > end) throw e;
    }
  }
}

const guests = (n: number) => Array.from({ length: n }, (_, i) => `guest${i}@example.com`);
const rows = () => [...dom.host.querySelectorAll('[role="grid"][aria-label="Guests"] [role="row"]')].map((r) => r.textContent);

let setGuests: (next: string[]) => void = () => {};
function Guests({ initial }: { initial: string[] }) {
  const [value, setValue] = useState(initial);
  setGuests = setValue;
  return <GuestsField value={value} onChange={setValue} />;
}

describe("guests field", () => {
  test.each([3, 40, 300])("%i guests: a chip each, in their order, drawn with the field", (n) => {
    act(() => dom.root.render(<Guests initial={guests(n)} />));
    expect(rows()).toEqual(guests(n));
  });

  test("a long list's chips follow each change in the same render", () => {
    act(() => dom.root.render(<Guests initial={guests(40)} />));
    expect(rows()).toHaveLength(40);
    const removeButton = dom.host.querySelector<HTMLElement>('button[aria-label="Remove guest7@example.com"]');
    act(() => removeButton?.click());
    expect(rows()).toEqual(guests(40).filter((g) => g !== "guest7@example.com"));
    act(() => setGuests([...guests(40), "late@example.com"]));
    expect(rows()).toHaveLength(41);
    expect(rows().at(-1)).toBe("late@example.com");
  });
});

const zones = ["Africa/Abidjan", "America/Chicago", "America/New_York", "Asia/Tokyo", "Europe/Berlin", "UTC"];

function Zone({ onChange }: { onChange: (zone: string) => void }) {
  const [zone, setZone] = useState("America/New_York");
  return <TimeZoneField value={zone} zones={zones} onChange={(z) => { setZone(z); onChange(z); }} />;
}

describe("time-zone field", () => {
  test("shows the chosen zone while closed, lists every zone when opened, and keeps the choice after", async () => {
    const changed = vi.fn();
    act(() => dom.root.render(<Zone onChange={changed} />));
    const input = dom.host.querySelector<HTMLInputElement>('input[role="combobox"]')!;
    expect(input.value).toBe("America/New York");
    expect(document.querySelector('[role="listbox"]')).toBeNull();

    act(() => dom.host.querySelector<HTMLElement>('button[aria-label="Show time zones"]')?.click());
    const options = () => [...document.querySelectorAll('[role="listbox"] [role="option"]')];
    await until(() => expect(options().map((o) => o.textContent)).toEqual(zones.map(zoneText)));

    const tokyo = options().find((o) => o.textContent === "Asia/Tokyo") as HTMLElement;
    act(() => {
      tokyo.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, pointerType: "mouse", button: 0 }));
      tokyo.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, pointerType: "mouse", button: 0 }));
      tokyo.click();
    });
    await until(() => expect(changed).toHaveBeenCalledWith("Asia/Tokyo"));
    await until(() => expect(document.querySelector('[role="listbox"]')).toBeNull());
    expect(input.value).toBe("Asia/Tokyo");
  });

  test("focused and left without a choice, it keeps the zone's text", async () => {
    act(() => dom.root.render(<Zone onChange={() => {}} />));
    const input = dom.host.querySelector<HTMLInputElement>('input[role="combobox"]')!;
    act(() => input.focus());
    await until(() => expect(document.querySelectorAll('[role="listbox"] [role="option"]')).toHaveLength(zones.length));
    act(() => input.blur());
    await until(() => expect(document.querySelector('[role="listbox"]')).toBeNull());
    expect(input.value).toBe("America/New York");
  });

  test("focused out of view, its list stays open through the scroll that brings it into view", async () => {
    act(() => dom.root.render(<Zone onChange={() => {}} />));
    const input = dom.host.querySelector<HTMLInputElement>('input[role="combobox"]')!;
    act(() => input.focus());
    // The browser's scroll to the focused field is told with the next frame.
    act(() => {
      document.dispatchEvent(new Event("scroll"));
    });
    const listed = () => document.querySelectorAll('[role="listbox"] [role="option"]').length;
    await until(() => expect(listed()).toBe(zones.length));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(listed()).toBe(zones.length);
    expect(input.getAttribute("aria-expanded")).toBe("true");
  });
});
