// For the render-count tests of the surface: its event action renders inside every drawn item,
// so a profiler around it reports one render per drawn item; and a surface mounted afresh for
// each test, with the counts taken after its first render.
import { act, Profiler, type ProfilerOnRenderCallback, type ReactElement } from "react";
import { beforeEach } from "vitest";
import { rootEachTest } from "../../design/testing/rootEachTest";
import type { ItemPlacement } from "./context";
import type { GridEvent } from "./gridEvent";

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
  const dom = rootEachTest();
  beforeEach(() => {
    act(() => dom.root.render(element()));
    renders.length = 0;
  });
  return {
    host: () => dom.host,
    remount: () => {
      const root = dom.renew();
      act(() => root.render(element()));
    },
  };
}
