import { useSyncExternalStore } from "react";
import { hostKind, isPhoneHost, type HostKind } from "./hostKind";

export type LayoutFamily = "standard" | "ios";
export type SizeClass = "phone" | "phone-landscape" | "tablet";

export interface LayoutState {
  host: HostKind;
  family: LayoutFamily;
  layout: SizeClass | null;
}

export interface DeviceTraits {
  width: number;
  height: number;
  touch: boolean;
  standalone: boolean;
}

export function sizeClassOf(width: number, height: number): SizeClass {
  if (width < 600) return "phone";
  if (height < 500) return "phone-landscape";
  return "tablet";
}

export function computeLayoutState(host: HostKind, traits: DeviceTraits): LayoutState {
  const size = sizeClassOf(traits.width, traits.height);
  let family: LayoutFamily;
  if (isPhoneHost(host)) family = "ios";
  else if (host === "desktop" || !traits.touch) family = "standard";
  else if (traits.standalone) family = "ios";
  else family = size === "tablet" ? "standard" : "ios";
  return { host, family, layout: family === "ios" ? size : null };
}

const coarsePointerQuery = "(pointer: coarse)";
const standaloneQuery = "(display-mode: standalone)";

function matches(query: string): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(query).matches;
}

function readTraits(): DeviceTraits {
  const ua = navigator.userAgent;
  const appleTouch = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && (navigator.maxTouchPoints ?? 0) > 1);
  const installed = (navigator as Navigator & { standalone?: boolean }).standalone === true;
  return {
    width: window.innerWidth,
    height: window.innerHeight,
    touch: matches(coarsePointerQuery) || appleTouch,
    standalone: installed || matches(standaloneQuery),
  };
}

let current: LayoutState = { host: "browser", family: "standard", layout: null };
let initialised = false;
const subscribers = new Set<() => void>();

function currentState(): LayoutState {
  if (!initialised) current = { host: hostKind(), family: "standard", layout: null };
  return current;
}

function applyState(next: LayoutState): void {
  const root = document.documentElement;
  if (next.family === "ios" && next.layout) {
    root.setAttribute("data-ios", "");
    root.setAttribute("data-layout", next.layout);
  } else {
    root.removeAttribute("data-ios");
    root.removeAttribute("data-layout");
  }
  const before = currentState();
  initialised = true;
  if (before.host !== next.host || before.family !== next.family || before.layout !== next.layout) {
    current = next;
    for (const notify of [...subscribers]) notify();
  } else {
    current = before;
  }
}

/** Marks the document with its host and keeps the layout state current; the result stops the tracking. */
export function installHostAttributes(): () => void {
  const host = hostKind();
  document.documentElement.setAttribute("data-host", host);
  const update = () => applyState(computeLayoutState(host, readTraits()));
  update();
  window.addEventListener("resize", update);
  const lists = typeof window.matchMedia === "function" ? [coarsePointerQuery, standaloneQuery].map((q) => window.matchMedia(q)) : [];
  for (const list of lists) list.addEventListener("change", update);
  return () => {
    window.removeEventListener("resize", update);
    for (const list of lists) list.removeEventListener("change", update);
  };
}

function subscribe(notify: () => void): () => void {
  subscribers.add(notify);
  return () => subscribers.delete(notify);
}

export function useLayoutFamily(): LayoutState {
  return useSyncExternalStore(subscribe, currentState, currentState);
}
