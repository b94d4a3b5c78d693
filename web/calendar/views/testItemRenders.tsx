// For the render-count tests of the surface: its event action renders inside every drawn item,
// so a profiler around it reports one render per drawn item; and a surface mounted afresh for
// each test, with the counts taken after its first render.
import { act, Profiler, type ProfilerOnRenderCallback, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";
import type { ItemPlacement } from "./context";
import type { GridEvent } from "./gridEvent";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** `placement|id` of every item drawn since the counts were last cleared. */
export const renders: string[] = [];
const onItemRender: ProfilerOnRenderCallback = (id) => renders.push(id);

/** The ids of the items drawn since the counts were last cleared, a render each. */
export const drawnIds = (): string[] => renders.map((r) => r.split("|")[1] as string);

export const renderEventAction = (item: GridEvent, placement: ItemPlacement) => (
  <Profiler id={`${placement}|${item.id}`} onRender={onItemRender}>
    <span />
  </Profiler>
);
export const capabilities = () => ({ move: true, resize: true, open: true });
export const colorFor = () => ({ kind: "calendar" as const, hue: "blue" as const });

/**
 * Mounts `element` in a host of its own before each test and takes it down after it; the counts
 * start empty after the first render. `remount` draws it again from nothing.
 */
export function mountEachTest(element: () => ReactElement): { host: () => HTMLElement; remount: () => void } {
  let root: Root;
  let host: HTMLElement;
  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root.render(element()));
    renders.length = 0;
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });
  return {
    host: () => host,
    remount: () => {
      act(() => root.unmount());
      root = createRoot(host);
      act(() => root.render(element()));
    },
  };
}
