// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { Toaster } from "./Toaster";
import { closeToast, toast, toastQueue } from "./toast";
import { rootEachTest } from "../testing/rootEachTest";

const dom = rootEachTest();

beforeEach(() => {
  vi.useFakeTimers();
  act(() => dom.root.render(<Toaster />));
});

afterEach(() => {
  act(() => {
    for (const t of [...toastQueue.visibleToasts]) closeToast(t.key);
    toastQueue.clear();
  });
  vi.useRealTimers();
});

const shown = () => document.querySelectorAll('[role="alertdialog"]').length;

describe("toast", () => {
  test("a plain toast closes after 5 s, one with an action after 10 s", () => {
    act(() => {
      toast({ title: "Saved" });
      toast({ title: "Moved", action: { label: "Undo", onAction: () => {} } });
    });
    expect(shown()).toBe(2);
    act(() => vi.advanceTimersByTime(4_999));
    expect(shown()).toBe(2);
    act(() => vi.advanceTimersByTime(2));
    expect(shown()).toBe(1);
    expect(document.body.textContent).toContain("Moved");
    act(() => vi.advanceTimersByTime(5_000));
    expect(shown()).toBe(0);
  });

  test("a given timeout wins", () => {
    act(() => {
      toast({ title: "A new version of Pellory is ready" }, 60_000);
    });
    act(() => vi.advanceTimersByTime(59_000));
    expect(shown()).toBe(1);
    act(() => vi.advanceTimersByTime(1_001));
    expect(shown()).toBe(0);
  });

  test("four toasts show the three newest, newest first in the queue", () => {
    act(() => {
      for (const n of [1, 2, 3, 4]) toast({ title: `Toast ${n}` });
    });
    expect(shown()).toBe(3);
    expect(toastQueue.visibleToasts.map((t) => t.content.title)).toEqual(["Toast 4", "Toast 3", "Toast 2"]);
    expect(document.body.textContent).not.toContain("Toast 1");
    act(() => closeToast(toastQueue.visibleToasts[0]!.key));
    expect(toastQueue.visibleToasts.map((t) => t.content.title)).toEqual(["Toast 3", "Toast 2", "Toast 1"]);
    expect(document.body.textContent).toContain("Toast 1");
    expect(document.body.textContent).not.toContain("Toast 4");
  });

  test("the region is labelled and shows the tone", () => {
    act(() => {
      toast({ title: "Couldn't save", description: "Try again.", tone: "danger" });
    });
    const region = document.querySelector('[role="region"]');
    expect(region?.getAttribute("aria-label")).toBe("Notifications");
    expect(document.querySelector('[data-tone="danger"]')?.textContent).toContain("Try again.");
    expect(document.querySelector('button[aria-label="Dismiss"]')).not.toBeNull();
  });

  test("returns the key of the queued toast", () => {
    let key = "";
    act(() => {
      key = toast({ title: "Hello" });
    });
    expect(toastQueue.visibleToasts[0]?.key).toBe(key);
  });
});
