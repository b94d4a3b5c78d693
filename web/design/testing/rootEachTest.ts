// The DOM half of a component test: a React root in an element of its own, made before each test
// and taken down after it, so no test sees another's nodes, effects or portals.
import { act } from "react";
import { createRoot, type Root, type RootOptions } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";

// A file that drives a real service over HTTP sets this back to false after its imports.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  readonly root: Root;
  readonly host: HTMLElement;
  /** Unmounts the current root and makes a new one on the same element: a mount from nothing. */
  renew(): Root;
}

/**
 * Registers the hooks; call it at the top of the file (or of a `describe`) before hooks that
 * render into the root, so they run after it is made and before it is taken down.
 */
export function rootEachTest(options?: RootOptions): TestRoot {
  let root: Root | null = null;
  let host: HTMLElement | null = null;
  const made = <T>(value: T | null): T => {
    if (value === null) throw new Error("the test root exists only while a test runs");
    return value;
  };
  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host, options);
  });
  afterEach(async () => {
    const done = root;
    root = null;
    // Async, so effects and updates still pending from the test settle before the unmount.
    await act(async () => done?.unmount());
    host?.remove();
    host = null;
  });
  return {
    get root() {
      return made(root);
    },
    get host() {
      return made(host);
    },
    renew() {
      act(() => made(root).unmount());
      root = createRoot(made(host), options);
      return root;
    },
  };
}
